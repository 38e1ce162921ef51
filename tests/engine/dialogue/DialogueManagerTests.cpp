/*
 * Drives the dialogue manager as a component inside a real runtime. Each test creates a game
 * object, opens the fixture story through the component, and then works through the static
 * instance. Destroying the object and ticking once more takes the instance away again. The log
 * capture is declared before the runtime, so it outlives the runtime's teardown.
 */
#include "engine/dialogue/DialogueManager.h"
#include "engine/dialogue/SaveSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/localization/DialogueLanguage.h"
#include "tests/engine/dialogue/DialogueFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

RuntimeOptions FixtureAssets() {
  RuntimeOptions options;
  // Going up twice turns tests/fixtures/dialogue/story.json into tests/fixtures, the folder
  // against which "dialogue/story.json" is opened. The process id in the data folder keeps test
  // processes running side by side apart.
  options.Application.AssetsDir = TestSupport::DialogueFixturePath().parent_path().parent_path();
  options.Application.DataDir = std::filesystem::temp_directory_path() /
                                ("halfday-dialogue-manager-test-" + std::to_string(TestSupport::ThisProcessId()));
  return options;
}

struct DialogueManagerTest : ::testing::Test {
  TestSupport::LogCapture log;
  Runtime runtime{FixtureAssets()};
};

TEST_F(DialogueManagerTest, InstanceLivesWithTheObjectAndTheFrameLoopDrivesTheTimer) {
  EXPECT_FALSE(DialogueManager::HasInstance());
  auto object = GameObject::Create("DialogueManager2D(Clone)");
  auto manager = object->AddComponent<DialogueManager>();
  ASSERT_TRUE(manager->Open("dialogue/story.json"));
  ASSERT_TRUE(DialogueManager::HasInstance());

  DialogueSystem* ds = DialogueManager::Instance();
  int initialized = 0;
  ds->Initialized.Add([&] { ++initialized; });
  ds->Start();
  // The timeout is two seconds. After 60 frames one second has passed and the menu is still open;
  // 61 more make 121 frames, about 2.017 seconds. The extra frame keeps rounding in the summed
  // 1/60 steps from ending just short of the limit.
  ds->Conversations().SetResponseTimeout(2);
  ds->StartConversation("Teyra_Day");
  runtime.TickFrames(60, 1.0 / 60);  // one second of game time
  EXPECT_EQ(initialized, 1);
  EXPECT_TRUE(DialogueManager::Instance()->Conversations().IsMenuOpen());
  runtime.TickFrames(61, 1.0 / 60);
  EXPECT_FALSE(DialogueManager::Instance()->Conversations().IsActive());
  EXPECT_EQ(DialogueManager::Instance()->GetVariable("SaveSlot"), LuaValue(7));

  GameObject::Destroy(object);
  runtime.Tick();
  EXPECT_FALSE(DialogueManager::HasInstance());
}

TEST_F(DialogueManagerTest, ADatabaseOutsideTheAssetsOrRefusedLeavesNoInstance) {
  auto manager = GameObject::Create("dm")->AddComponent<DialogueManager>();
  EXPECT_FALSE(manager->Open("../../etc/passwd"));
  EXPECT_FALSE(manager->Open("dialogue/missing.json"));
  EXPECT_FALSE(DialogueManager::HasInstance());
  EXPECT_GE(log.Count(LogLevel::Error), 2);
}

}  // namespace

namespace {

TEST_F(DialogueManagerTest, ALanguageSwitchReachesTheLiveDialogueOnly) {
  auto object = GameObject::Create("dm");
  auto manager = object->AddComponent<DialogueManager>();
  ASSERT_TRUE(manager->Open("dialogue/story.json"));
  auto setter = Localization::GetDialogueLanguageSetter();
  ASSERT_TRUE(setter);
  setter->SetLanguage("th");
  // Dropped before the object is destroyed, so the last check depends on a fresh lookup.
  setter.reset();
  EXPECT_EQ(DialogueManager::Instance()->Language(), "th");
  EXPECT_EQ(DialogueManager::Instance()->GetText("Shop", "Money"), "เงิน");
  GameObject::Destroy(object);
  runtime.Tick();
  EXPECT_FALSE(Localization::GetDialogueLanguageSetter());
}

}  // namespace

namespace {

TEST_F(DialogueManagerTest, SavedGamesNameTheActiveSceneAndFollowTheLiveInstance) {
  MemorySlotPreferences prefs;
  PreferencesStorer storer{prefs};
  // The save system gets a function, not a pointer, so the same object refuses the first save and
  // accepts the second once a manager is open.
  SaveSystem saves{&DialogueManager::Instance, storer};
  EXPECT_FALSE(saves.SaveToSlot(1));  // no manager yet
  auto object = GameObject::Create("DialogueManager2D(Clone)");
  ASSERT_TRUE(object->AddComponent<DialogueManager>()->Open("dialogue/story.json"));
  ASSERT_TRUE(saves.SaveToSlot(1));
  auto game = SavedGameSerializer::FromText(*prefs.GetString("Save1"), nullptr);
  ASSERT_TRUE(game);
  EXPECT_EQ(game->SceneName, runtime.Scenes().ActiveScene().Name());
}

}  // namespace
