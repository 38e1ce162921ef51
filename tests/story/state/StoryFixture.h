#pragma once
// The story state as the game places it: the records center with the gameplay holders, the
// save component, and a dialogue system on the demo database, in a runtime with a data folder
// of its own, the virtual clock, real Lua and the real preferences and record files.
#include "core/persistence/PersistentDataCenter.h"
#include "core/settings/SettingsHolders.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Object.h"
#include "engine/kernel/Runtime.h"
#include "engine/prefs/Preferences.h"
#include "story/state/GameDelegate.h"
#include "story/state/GameSave.h"
#include "story/state/GameplayRecords.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace TestSupport {

// Named by process too: the same test run from two build folders at once must not share it.
inline std::filesystem::path StoryDataFolder(const std::string& name) {
  return std::filesystem::path(::testing::TempDir()) /
         ("halfday-story-" + std::to_string(TestSupport::ThisProcessId()) + "-" + name);
}

// One run of the game's story state; several runs may share a data folder (a restart).
class StoryRun {
 public:
  // An empty assets folder keeps the runtime's own. With settings, the control and language
  // records are placed too.
  explicit StoryRun(const std::filesystem::path& data, std::vector<std::string> slotList = {"0", "1", "2", "3", "7", "11"},
                    const std::filesystem::path& assets = {}, bool withSettings = false) {
    Engine::RuntimeOptions options;
    options.Application.DataDir = data;
    if (!assets.empty()) options.Application.AssetsDir = assets;
    _runtime = std::make_unique<Engine::Runtime>(options);

    auto root = Engine::GameObject::Create("PersistentDataCenter");
    root->SetActive(false);
    Halfday::PersistentDataCenter::Holders holders;
    holders.Gameplay = Gameplay = Holder<Halfday::GameplayData>(root, "GameplayData");
    holders.Dialogue = Holder<Halfday::GameDialogueSaveData>(root, "GameDialogueData");
    holders.Watched = Watched = Holder<Halfday::VideoWatchedData>(root, "VideoWatchedData");
    holders.PermanentWatched = Permanent = Holder<Halfday::VideoPermanantWatchedData>(root, "VideoPermanantWatchedData");
    if (withSettings) {
      holders.Control = Control = Holder<Halfday::ControlSettingData>(root, "ControlSetting");
      holders.Localize = Localize = Holder<Halfday::LocalizeSettingData>(root, "LocalizeSetting");
    }
    Center = root->AddComponent<Halfday::PersistentDataCenter>();
    Center->SetHolders(std::move(holders));
    root->SetActive(true);

    auto saveObject = Engine::GameObject::Create("GameSave");
    saveObject->SetActive(false);
    Save = saveObject->AddComponent<Halfday::GameSave>();
    Save->SetSaveSlotList(std::move(slotList));
    saveObject->SetActive(true);
  }
  ~StoryRun() {
    _runtime->Shutdown();
    Engine::FileWriter::Shared().WaitIdle();
  }

  Engine::Runtime& Runtime() { return *_runtime; }

  // The gameplay scene's dialogue system on the demo database, started and announced.
  Engine::DialogueSystem& StartDialogue() {
    DialogueObject = Engine::GameObject::Create("DialogueManager2D(Clone)");
    auto manager = DialogueObject->AddComponent<Engine::DialogueManager>();
    EXPECT_TRUE(manager->Open("dialogue/story.json"));
    Engine::DialogueManager::Instance()->Start();
    _runtime->Tick();
    Halfday::GameDelegate::InvokeOnDialogueInit();
    return *Engine::DialogueManager::Instance();
  }
  void StopDialogue() {
    Engine::GameObject::Destroy(DialogueObject);
    _runtime->Tick();
  }
  Engine::DialogueSystem& Dialogue() { return *Engine::DialogueManager::Instance(); }
  // Whether the slot's own file holds a saved game (as the writer left it).
  static bool SlotFileHolds(const std::string& key) {
    Engine::FileWriter::Shared().WaitIdle();
    std::error_code ec;
    return std::filesystem::file_size(Halfday::SlotFiles::Folder() / (key + ".text"), ec) > 0 && !ec;
  }

  Engine::Ref<Halfday::PersistentDataCenter> Center;
  Engine::Ref<Halfday::GameplayData> Gameplay;
  Engine::Ref<Halfday::VideoWatchedData> Watched;
  Engine::Ref<Halfday::VideoPermanantWatchedData> Permanent;
  Engine::Ref<Halfday::ControlSettingData> Control;
  Engine::Ref<Halfday::LocalizeSettingData> Localize;
  Engine::Ref<Halfday::GameSave> Save;
  Engine::Ref<Engine::GameObject> DialogueObject;

 private:
  template <typename H>
  static Engine::Ref<H> Holder(const Engine::Ref<Engine::GameObject>& root, const std::string& file) {
    auto holder = Engine::GameObject::Create(file, root)->AddComponent<H>();
    holder->DirectoryPath = "Gameplay";
    holder->Filename = file;
    return holder;
  }
  std::unique_ptr<Engine::Runtime> _runtime;
};

class StoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _data = StoryDataFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(_data);
    std::filesystem::create_directories(_data);
  }
  void TearDown() override { std::filesystem::remove_all(_data); }

  std::filesystem::path _data;
  LogCapture _log;
};

}  // namespace TestSupport
