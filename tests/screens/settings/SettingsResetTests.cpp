// The full progress reset from the main menu's settings, over records and save slots of a
// player who has been playing: confirmed by pad through its popup, or cancelled by the back
// button.
#include "content/loader/AssetLoaderHandle.h"
#include "core/keys/CanvasKeys.h"
#include "core/sceneflow/SceneFlow.h"
#include "core/sound/SoundManager.h"
#include "screens/popups/Popup.h"
#include "story/state/GameSave.h"
#include "tests/screens/settings/SettingsWorld.h"

#include <fstream>
#include <sstream>

namespace {

using namespace SettingsTests;

// Seeds a player's progress, opens the reset popup with the pad, then either accepts and follows
// the restart to the starter scene, or backs out and checks that the progress is still there.
// PlaceProgress must run before OpenConfirmation, so there is something to erase or keep. Progress
// is checked in the records in memory, in the save slots and, for an accepted reset, in the
// watched-video files too. These slots are the ones filled with saves; 3 is also the current slot.
const std::vector<int> kSlots = {0, 3, 11};

// A player two scenes in, on slot 3, with saves in three slots and watched videos.
void PlaceProgress(SettingsWorld& world) {
  auto center = world.Center();
  auto gameplay = center->GameplayData()->Data;
  // The values differ from what a reset must leave: slot 3 against -1, and a three-entry timeline
  // against "Checkpoint_Start" alone.
  gameplay->SlotIndex = 3;
  gameplay->CurrentTimeline = "Checkpoint_Start|Teyra_D1|Teyra_D2";
  gameplay->TimelineSaveSlot = "0|3";
  gameplay->HasNewGamePlus = true;
  gameplay->FirstPlayed = false;
  // Both watch lists are filled in memory and then saved, so a reset has to clear the files as
  // well as the lists.
  center->VideoWatchedData()->AddTimelineToWatchList("Teyra_D1");
  center->VideoPermanantWatchedData()->AddTimelineToWatchList("Teyra_D1");
  center->VideoWatchedData()->SaveData();
  center->VideoPermanantWatchedData()->SaveData();
  auto save = GameSave::Instance();
  save->SetPersistentDataGameSlot(3);
  save->SetCurrentTimeline("Teyra_D2");
  save->IsWatched = true;
  // ASSERT_TRUE can be used here because the function returns void; a failure leaves this helper
  // only.
  for (int slot : kSlots) ASSERT_TRUE(save->Storer().Store(slot, SavedGame{}));
  world.Frames(2);
}

// Waits for queued writes first, since files read earlier could be stale. Joins the text of the
// files whose names start with "VideoWatched", leaving out temporary ones. Directory order is
// unspecified, so callers should only search the result for a name. It is empty when no file
// matches.
std::string WatchedFilesText(const std::filesystem::path& data) {
  FileWriter::Shared().WaitIdle();
  std::string all;
  for (auto& entry : std::filesystem::recursive_directory_iterator(data))
    if (entry.is_regular_file() && entry.path().filename().string().find("VideoWatched") == 0 &&
        entry.path().extension() != ".tmp") {
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      all += text.str();
    }
  return all;
}

// Opens the reset confirmation by pad from the shown reset button.
Ref<GameObject> OpenConfirmation(SettingsWorld& world, const Ref<UISettings>& settings) {
  settings->Activepanel();
  world.Frames(3);
  EXPECT_TRUE(settings->_resetGameButton->Owner().ActiveInHierarchy());
  // The d-pad press comes first to put the pad in charge of navigation. The focus is then set
  // explicitly, wherever that press moved it.
  world.rig.Press(*world.rig.pad, "dpad/down");
  world.rig.vm->SetCurrentSelectedSelectable(settings->_resetGameButton);
  world.rig.Press(*world.rig.pad, "buttonSouth");
  world.Frames(3);
  Ref<GameObject> popup;
  for (auto& child : ObjectPoolManager::Instance()->Root(RootName::UI)->Children())
    if (child->Name() == "Popup_ResetAllProgression" && child->ActiveSelf()) popup = child;
  EXPECT_TRUE(popup);
  // The popup starts on Cancel, so accepting takes a deliberate move to the left first.
  EXPECT_EQ(world.rig.Focus(), "Button_Cancel");
  return popup;
}

TEST(SettingsReset, AcceptPutsEveryRecordAndSlotBackAndStartsAgainFromTheStarterScene) {
  SettingsWorld world(kMenu);
  PlaceProgress(world);
  // Shows that the name is on disk before the reset; otherwise its absence afterwards would prove
  // nothing.
  ASSERT_NE(WatchedFilesText(world.rig.runtime.App().DataPath()).find("Teyra_D1"), std::string::npos);
  auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN);
  ASSERT_TRUE(settings);
  auto popup = OpenConfirmation(world, settings);
  ASSERT_TRUE(popup);
  auto message = popup->GetComponent<Popup>()->_popupMessageText;
  EXPECT_EQ(message->GetText(), "Reset all progress?");

  world.rig.Press(*world.rig.pad, "dpad/left");
  ASSERT_EQ(world.rig.Focus(), "Button_Accept");
  world.rig.Press(*world.rig.pad, "buttonSouth");
  // The scene change takes several frames, so this polls one frame at a time and stops early on
  // success. The limit of 300 frames, five seconds at 60 a second, keeps a failed restart from
  // hanging the test, and the assertion after it reports that case.
  for (int i = 0; i < 300 && world.rig.runtime.Scenes().ActiveScene().Name() != "Starter"; ++i) world.Frames(1);
  ASSERT_EQ(world.rig.runtime.Scenes().ActiveScene().Name(), "Starter");
  world.Frames(5);

  auto center = world.Center();
  auto gameplay = center->GameplayData()->Data;
  EXPECT_EQ(gameplay->SlotIndex, -1);
  EXPECT_EQ(gameplay->CurrentTimeline, "Checkpoint_Start");
  EXPECT_FALSE(gameplay->HasNewGamePlus);
  EXPECT_TRUE(center->VideoWatchedData()->Data->VideoWatchedList.empty());
  EXPECT_TRUE(center->VideoPermanantWatchedData()->Data->VideoWatchedList.empty());
  // The lists above are the copies in memory; this checks that the files were cleared too.
  EXPECT_EQ(WatchedFilesText(world.rig.runtime.App().DataPath()).find("Teyra_D1"), std::string::npos);
  auto save = GameSave::Instance();
  for (int slot : kSlots) EXPECT_FALSE(save->HasSlot(slot)) << slot;
  // GameSave keeps its own current slot, timeline and watched flag apart from the gameplay record,
  // so they are checked separately.
  EXPECT_EQ(save->CurrentSlotIndex(), -1);
  EXPECT_EQ(save->CurrentTimeline(), "");
  EXPECT_FALSE(save->IsWatched);

  // The start-up scene's managers met the kept ones and stood down.
  auto& scenes = world.rig.runtime.Scenes();
  EXPECT_EQ(scenes.CountAll<PersistentDataCenter>(), 1);
  EXPECT_EQ(scenes.CountAll<GameSave>(), 1);
  EXPECT_EQ(scenes.CountAll<SoundManager>(), 1);
  EXPECT_EQ(scenes.CountAll<GameManager>(), 1);
  EXPECT_EQ(scenes.CountAll<SceneFlow>(), 1);
  EXPECT_EQ(scenes.CountAll<AssetLoaderHandle>(), 1);
  EXPECT_EQ(scenes.CountAll<UISettings>(), 0);
  EXPECT_TRUE(SettingsWorld::Gone(world.overlay));
  EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
}

// The pad's east button must act as Cancel: the popup goes, the settings panel stays open with the
// focus, and the scene does not change.
TEST(SettingsReset, TheBackButtonOnlyClosesTheConfirmation) {
  SettingsWorld world(kMenu);
  PlaceProgress(world);
  auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN);
  ASSERT_TRUE(settings);
  auto popup = OpenConfirmation(world, settings);
  ASSERT_TRUE(popup);
  world.rig.Press(*world.rig.pad, "buttonEast");
  world.Frames(3);
  EXPECT_TRUE(SettingsWorld::Gone(popup));
  EXPECT_EQ(UIManager::ForceFocusUI(), settings.get());
  EXPECT_TRUE(settings->_panel->ActiveSelf());
  EXPECT_EQ(world.Center()->GameplayData()->Data->SlotIndex, 3);
  // One entry, as PlaceProgress added a single video to this list.
  EXPECT_EQ(world.Center()->VideoWatchedData()->Data->VideoWatchedList.size(), 1u);
  for (int slot : kSlots) EXPECT_TRUE(GameSave::Instance()->HasSlot(slot)) << slot;
  EXPECT_EQ(world.rig.runtime.Scenes().ActiveScene().Name(), "MainMenu");
}

}  // namespace
