// The game's start-up on the virtual clock, from the shipped scene data: logo and core-scene
// preload, the hand-over to the main menu, into play and back, the reload of play, quit, and a
// restart that reads the changed settings back.
#include "app/GameStartup.h"
#include "content/loader/AssetLoaderHandle.h"
#include "content/maintenance/AddressableEvents.h"
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/preload/PreloadSceneHandle.h"
#include "core/preload/SceneSwitchManager.h"
#include "core/sceneflow/SceneFlow.h"
#include "core/settings/SettingsHolders.h"
#include "core/sound/SoundManager.h"
#include "devices/settings/GameSettings.h"
#include "engine/kernel/PendingWork.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"
#include "screens/loading/UISceneLoader.h"
#include "story/starter/StarterScene.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>


using namespace Engine;
using namespace Halfday;

namespace {

constexpr double kFrame = 0.1;

struct StartUpTest : ::testing::Test {
  TestSupport::LogCapture log;
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("halfday-startup-" + std::to_string(::getpid()));
  std::unique_ptr<Runtime> runtime;
  // As in the game, a UI system runs (the flowchart view reads its atlases through it).
  NullRenderer renderer{1280, 720};
  std::unique_ptr<UISystem> ui;
  std::unique_ptr<GameStartup> game;
  Ref<StarterScene> starter;
  int completions = 0;
  std::vector<double> completionTimes;
  std::vector<std::string> languages;
  double coreScenesIn = -1;
  int faders = 0;  // the most loading screens seen up at once
  DisposableList subscriptions;

  void TearDown() override {
    Stop();
    std::filesystem::remove_all(root);
  }

  void Start(int latencyFrames, std::function<void(StarterScene&)> configure = nullptr,
             const std::filesystem::path& assets = HALFDAY_TEST_ASSETS_DIR) {
    RuntimeOptions options;
    options.Application.AssetsDir = assets;
    options.Application.DataDir = root / "data";
    runtime = std::make_unique<Runtime>(options);
    ui = std::make_unique<UISystem>(*runtime, &renderer);
    Content::ContentOptions content;
    content.LoadLatencyFrames = latencyFrames;
    game = std::make_unique<GameStartup>(content);
    completions = 0;
    completionTimes.clear();
    languages.clear();
    PreloadSceneHandle::OnPreloadSceneCompleted()
        .Subscribe([this](Unit) {
          ++completions;
          completionTimes.push_back(runtime->Time().Time);
        })
        .AddTo(subscriptions);
    GamePlayEvents::OnTextLanguageChanged()
        .Subscribe([this](LanguageEnum l) { languages.push_back("text " + std::to_string(int(l))); })
        .AddTo(subscriptions);
    GamePlayEvents::OnAudioLanguageChanged()
        .Subscribe([this](LanguageEnum l) { languages.push_back("audio " + std::to_string(int(l))); })
        .AddTo(subscriptions);
    faders = 0;
    GamePlayEvents::OnloadCoreSceneComplete().Subscribe([this](Unit) { coreScenesIn = runtime->Time().Time; }).AddTo(subscriptions);
    ASSERT_TRUE(game->LoadScene("Starter"));
    starter = runtime->Scenes().FindFirst<StarterScene>();
    ASSERT_TRUE(starter);
    if (configure) configure(*starter);
  }
  void Stop() {
    if (!runtime) return;
    subscriptions.Clear();
    starter.reset();
    runtime->Shutdown();
    game.reset();
    ui.reset();
    runtime.reset();
  }
  void RunUntil(const std::function<bool()>& done, int frames = 3000) {
    for (int i = 0; i < frames && !done(); ++i) {
      runtime->Tick(kFrame);
      faders = std::max(faders, runtime->Scenes().CountAll<UISceneLoader>());
    }
    if (!done())
      for (auto& l : log.Lines())
        if (l.level != LogLevel::Info) ADD_FAILURE() << l.text;
    ASSERT_TRUE(done());
  }
  bool Active(const std::string& key) {
    auto scene = SceneFlow::Instance()->GetScene(key).Scene();
    return scene.IsValid() && runtime->Scenes().ActiveScene() == scene &&
           scene.Get()->RootObjects().front()->ActiveSelf();
  }
  int Count(const std::string& part) {
    return static_cast<int>(std::count_if(log.Lines().begin(), log.Lines().end(),
                                          [&](auto& l) { return l.text.find(part) != std::string::npos; }));
  }
  void ExpectNoErrors() {
    for (auto& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
  }
};

TEST_F(StartUpTest, StartUpMenuPlayReloadQuitAndRestartWithTheChangedSettings) {
  Start(1);
  auto starterScene = starter->Owner().GetScene();
  RunUntil([&] { return completions == 1; });
  // Core scenes were in long before the logo ended: no fader, hand-over at the end of the logo.
  EXPECT_FALSE(starter->ShowedVideoFader());
  EXPECT_EQ(faders, 0);
  EXPECT_LT(coreScenesIn, 14.5);
  EXPECT_GE(completionTimes[0], 14.5);
  EXPECT_LT(completionTimes[0], 16.0);
  EXPECT_TRUE(Active("MainMenu"));
  EXPECT_TRUE(AssetLoaderHandle::Instance()->IsLoaded("MainMenu"));
  ASSERT_TRUE(starterScene);
  for (auto& object : starterScene->RootObjects()) EXPECT_FALSE(object->ActiveSelf()) << object->Name();
  EXPECT_FALSE(starter->IsActiveAndEnabled());
  // The kept managers left the start-up scene before its roots went off.
  EXPECT_TRUE(PersistentDataCenter::Instance()->IsActiveAndEnabled());
  EXPECT_TRUE(GameSettings::Instance()->IsActiveAndEnabled());
  EXPECT_TRUE(runtime->Scenes().FindFirst<SoundManager>());
  EXPECT_EQ(GameSettings::Instance()->DeviceSetting.DeviceModeName, "2D");
  // The start-up announces the stored languages last, text before audio (the record's holder
  // announces them too when it starts).
  ASSERT_GE(languages.size(), 2u);
  EXPECT_EQ(std::vector(languages.end() - 2, languages.end()), (std::vector<std::string>{"text 0", "audio 0"}));
  EXPECT_EQ(runtime->App().TargetFrameRate(), 60);
  EXPECT_EQ(runtime->App().SleepTimeout(), -1);

  // Into play and back.
  SceneSwitchManager::Instance()->ToGamePlay();
  RunUntil([&] { return completions == 2; });
  EXPECT_TRUE(Active("Gameplay2D"));
  EXPECT_TRUE(AssetLoaderHandle::Instance()->IsLoaded("UI"));
  GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
  auto back = SceneSwitchManager::Instance()->ToMainMenu();
  RunUntil([&] { return completions == 3; });
  EXPECT_TRUE(Active("MainMenu"));
  EXPECT_FALSE(AssetLoaderHandle::Instance()->IsLoaded("UI"));

  // The reload of play with a slow scene load still starts play, on its scene.
  SceneSwitchManager::Instance()->ToGamePlay();
  RunUntil([&] { return completions == 4; });
  game->Content().SetLoadLatencyFrames(30);
  bool playOnAtCompletion = false;
  PreloadSceneHandle::OnPreloadSceneCompleted().Subscribe([&](Unit) { playOnAtCompletion = Active("Gameplay2D"); }).AddTo(subscriptions);
  faders = 0;
  auto reload = SceneSwitchManager::Instance()->ReloadGamePlay();
  RunUntil([&] { return completions == 5; });
  EXPECT_TRUE(playOnAtCompletion);
  EXPECT_TRUE(AssetLoaderHandle::Instance()->IsLoaded("UI"));
  EXPECT_EQ(faders, 2);  // the switch manager's and the gameplay handle's
  EXPECT_EQ(runtime->Scenes().CountAll<SoundManager>(), 1);  // kept across the single-mode load
  runtime->TickFrames(40, kFrame);  // they fill their bars, hold and fade out
  EXPECT_EQ(runtime->Scenes().CountAll<UISceneLoader>(), 0);

  // A changed setting, then quit.
  auto localize = PersistentDataCenter::Instance()->LocalizeSettingData();
  localize->Data->TextLanguage = LanguageEnum::TH;
  localize->SaveData();
  ExpectNoErrors();
  runtime->Quit();
  runtime->Tick(kFrame);
  Stop();

  // The next start reads it back and announces it.
  log.Clear();
  Start(1);
  RunUntil([&] { return completions == 1; });
  EXPECT_EQ(PersistentDataCenter::Instance()->LocalizeSettingData()->Data->TextLanguage, LanguageEnum::TH);
  ASSERT_GE(languages.size(), 2u);
  EXPECT_EQ(std::vector(languages.end() - 2, languages.end()), (std::vector<std::string>{"text 1", "audio 0"}));
  EXPECT_TRUE(Active("MainMenu"));
  ExpectNoErrors();
}

TEST_F(StartUpTest, CoreScenesSlowerThanTheLogoShowTheVideoFaderUntilTheyAreIn) {
  Start(60);  // three scene loads of 6 s each: longer than the logo
  RunUntil([&] { return completions == 1; });
  EXPECT_TRUE(starter->ShowedVideoFader());
  EXPECT_EQ(faders, 1);
  EXPECT_GT(coreScenesIn, 14.5);
  EXPECT_GE(completionTimes[0], coreScenesIn);
  EXPECT_TRUE(Active("MainMenu"));
  runtime->TickFrames(40, kFrame);
  EXPECT_EQ(runtime->Scenes().CountAll<UISceneLoader>(), 0);
  ExpectNoErrors();
}

// The logo's frames open the fonts the menu's screens draw with, so showing them opens none.
// Each frame waits for worker jobs, as a scripted run does: the faces are looked up on one.
TEST_F(StartUpTest, TheMenuScreensFontsAreOpenBeforeTheHandOver) {
  Start(1);
  for (int i = 0; i < 3000 && !starter->IsHandedOver(); ++i) {
    ASSERT_TRUE(PendingWork::WaitIdle(std::chrono::seconds(10)));
    runtime->Tick(kFrame);
  }
  ASSERT_TRUE(starter->IsHandedOver());
  FontLibrary& fonts = ui->Texts().Fonts();
  const std::size_t opened = fonts.OpenCount();
  EXPECT_GT(opened, 3u);
  RunUntil([&] { return completions == 1; });
  runtime->TickFrames(40, kFrame);
  EXPECT_TRUE(Active("MainMenu"));
  EXPECT_EQ(fonts.OpenCount(), opened);
  ExpectNoErrors();
}

TEST_F(StartUpTest, WithoutLogoTimeTheHandOverWaitsOnlyForTheCoreScenes) {
  Start(1, [](StarterScene& s) { s._delayLogo = 0; });
  RunUntil([&] { return completions == 1; });
  EXPECT_LT(completionTimes[0], 3.0);
  EXPECT_GE(completionTimes[0], coreScenesIn);
  EXPECT_TRUE(starter->ShowedVideoFader());  // the logo is over before the core scenes are in

  // A later dependency signal (a bulk download's end) starts nothing again.
  AddressableEvents::OnDownloadDependenciesComplete.OnNext(Unit{});
  runtime->TickFrames(50, kFrame);
  EXPECT_EQ(Count("PreloadCoreScene"), 1);
  EXPECT_EQ(Count("PreloadSceneMainMenu Form Starter"), 1);
  EXPECT_TRUE(Active("MainMenu"));
}

TEST_F(StartUpTest, AMissingSceneIsNamedAndTheMenuStaysUsable) {
  // The shipped assets less the head-mounted scene's file, which the catalog still names.
  const auto assets = root / "assets";
  std::filesystem::create_directories(assets);
  std::filesystem::copy(HALFDAY_TEST_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
  std::filesystem::remove(assets / "scenes" / "GameplayVR.json");
  Start(1, [](StarterScene& s) { s._delayLogo = 0; }, assets);
  RunUntil([&] { return completions == 1; });
  GameSettings::Instance()->DeviceSetting.DeviceMode = DeviceMode::PC;
  runtime->Tick(kFrame);
  SceneSwitchManager::Instance()->ToGamePlay();
  runtime->TickFrames(100, kFrame);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "the scene 'GameplayVR' could not be switched to"));
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(Active("MainMenu"));
  EXPECT_EQ(runtime->Scenes().CountAll<UISceneLoader>(), 0);  // taken down with the failed transition

  // The menu still works: play in the 2D mode goes on as usual.
  GameSettings::Instance()->DeviceSetting.DeviceMode = DeviceMode::Mobile2D;
  runtime->Tick(kFrame);
  SceneSwitchManager::Instance()->ToGamePlay();
  RunUntil([&] { return completions == 2; });
  EXPECT_TRUE(Active("Gameplay2D"));
}

}  // namespace
