#pragma once
// The settings screens as the game opens them: the shipped templates pooled by the "UI" loader
// data, the start-up scene's managers (records, saves, sound, game manager, device settings)
// from its own scene data in a scene of the chosen name, a virtual mouse over a keyboard, a
// mouse, a touchscreen and a gamepad, all on the virtual clock with a data folder of its own.
#include "app/GameStartup.h"
#include "content/fragments/LoaderDataResource.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/game/GameManager.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/settings/SettingsHolders.h"
#include "core/ui/UIManager.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/Text.h"
#include "screens/settings/UISettings.h"
#include "story/state/GameState.h"
#include "story/state/GameplayRecords.h"
#include "tests/devices/input/VirtualMouseRig.h"
#include "tests/support/ProcessId.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace SettingsTests {

using namespace Engine;
using namespace Halfday;

inline const std::set<std::string> kStarterManagers = {
    "PersistentDataCenter", "GameSave",   "SaveSlotLock",      "SoundManager",      "GameManager",
    "GameSettings",         "SceneFlow", "AssetLoaderHandle", "AssetToPoolManager"};

// The start-up scene's manager objects, alone.
inline nlohmann::json StarterManagers() {
  auto starter = SceneData::ReadFile(std::filesystem::path(HALFDAY_TEST_ASSETS_DIR) / "scenes" / "Starter.json");
  nlohmann::json objects = nlohmann::json::array();
  for (auto& object : starter["objects"])
    if (kStarterManagers.count(object["name"].get<std::string>())) objects.push_back(object);
  return {{"objects", objects}};
}

inline RuntimeOptions Assets() {
  RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
  options.Application.DataDir =
      std::filesystem::temp_directory_path() / ("halfday-settings-" + std::to_string(TestSupport::ThisProcessId()));
  std::filesystem::remove_all(options.Application.DataDir);
  return options;
}

struct Where {
  std::string sceneName;  // the engine's active scene
  SceneEnum current;      // GameManager.CurrentScene
};
inline const Where kMenu{"MainMenu", SceneEnum::MainMenu};
inline const Where kPlay{"Gameplay2D", SceneEnum::GamePlay};
inline const Where kStarter{"Starter", SceneEnum::Starter};

// What the settings screens stand on, in a runtime the caller made.
class SettingsScene {
 public:
  SettingsScene(Runtime& runtime, const Where& where) : _runtime(runtime) {
    scene = LoadSceneFromData(where.sceneName, StarterManagers(), LoadSceneMode::Additive, "Starter.json");
    EXPECT_TRUE(scene.IsValid());
    _runtime.Scenes().SetActiveScene(scene);
    GameManager::Instance()->CurrentScene = where.current;
    if (where.current == SceneEnum::GamePlay) {
      auto object = GameObject::Create("GamePlayManager");
      play = object->AddComponent<GamePlayManager>();
    }
    LoadUI();
    Frames(3);  // the records are read and announced
  }

  // The records written at quit land before the data folder goes.
  ~SettingsScene() {
    _runtime.Shutdown();
    FileWriter::Shared().WaitIdle();
    std::filesystem::remove_all(_runtime.App().DataPath());
  }
  SettingsScene(const SettingsScene&) = delete;
  SettingsScene& operator=(const SettingsScene&) = delete;

  void Frames(int n) { _runtime.TickFrames(n); }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

  Ref<PersistentDataCenter> Center() const { return PersistentDataCenter::Instance(); }
  std::shared_ptr<AudioPersistentData> Audio() const { return Center()->AudioSettingData()->Data; }
  std::shared_ptr<ControlPersistentData> Control() const { return Center()->ControlSettingData()->Data; }
  std::shared_ptr<LocalizePersistentData> Language() const { return Center()->LocalizeSettingData()->Data; }

  // A settings screen from its pool: the panel of the full-screen canvas, or the one inside the
  // in-play overlay; started and settled.
  Ref<UISettings> Open(std::string_view canvas) {
    auto object = ObjectPoolManager::Instance()->Get(std::string(canvas), RootName::UI);
    EXPECT_TRUE(object);
    if (!object) return nullptr;
    overlay = object;
    Ref<UISettings> settings = object->GetComponent<UISettings>();
    if (!settings)
      for (auto& child : object->Children())
        if (auto inner = child->GetComponent<UISettings>()) settings = inner;
    Frames(3);
    return settings;
  }

  // The screen's object by name, anywhere below root (inactive ones too).
  static Ref<GameObject> Find(GameObject& root, const std::string& name) {
    if (root.Name() == name) return root.shared_from_this();
    for (auto& child : root.Children())
      if (auto found = Find(*child, name)) return found;
    return nullptr;
  }

  static bool Gone(const Ref<GameObject>& object) {
    return !object || object->IsDestroyed() || !object->ActiveInHierarchy();
  }

  GameStartup game;
  SceneHandle scene;
  Ref<GamePlayManager> play;
  Ref<GameObject> overlay;  // the pooled object Open took

 private:
  template <typename T>
  void Run(const T& pending) {
    for (int i = 0; i < 100 && !pending.IsDone(); ++i) Frames(1);
    ASSERT_TRUE(pending.IsDone());
  }

  // The "UI" loader data through the scene's asset loader, as entering play loads it.
  void LoadUI() {
    auto init = game.Content().Initialize();
    Run(init);
    auto read = ReadLoaderData("UILoader");
    Run(read);
    std::optional<AssetLoaderData> data = read.Result();
    ASSERT_TRUE(data);
    auto loader = AssetLoaderHandle::Instance();
    loader->AddPreloadData(*data);
    auto load = loader->Load();
    Run(load);
  }

  Runtime& _runtime;
};

// The rig's own buttons go; its runtime is the scene's.
struct RigWithoutButtons {
  RigWithoutButtons() : rig({.Pad = true, .Runtime = Assets()}) {
    for (auto& button : {rig.a, rig.b, rig.c}) GameObject::Destroy(button->OwnerRef());
  }
  VirtualMouseTest::Rig rig;
};

// The settings screens with a virtual mouse over a keyboard, a mouse, a touchscreen and a pad.
class SettingsWorld : public RigWithoutButtons, public SettingsScene {
 public:
  explicit SettingsWorld(const Where& where) : RigWithoutButtons(), SettingsScene(rig.runtime, where) {}
};

}  // namespace SettingsTests
