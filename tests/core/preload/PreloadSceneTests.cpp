/*
 * Drives whole scene transitions and checks what they leave behind: the active scene, the loaded
 * assets, the faders alive, the number of completions and the order of log lines. SetUp boots a
 * Runtime on the startup assets, loads a Starter scene and the core scene, and only then begins to
 * count completions. A test starts a transition with Launch and a handle, or through
 * SceneSwitchManager, and then ticks with RunUntil or for a fixed number of frames. The log serves
 * as evidence, so it is cleared where a new measurement begins.
 */
#include "content/loader/AssetLoaderHandle.h"
#include "core/game/GameManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/preload/PreloadScene.h"
#include "core/preload/PreloadSceneGamePlay.h"
#include "core/preload/PreloadIdleHandles.h"
#include "core/preload/PreloadSceneGameResult.h"
#include "core/preload/PreloadSceneMainMenu.h"
#include "core/preload/PreloadSceneTimeline.h"
#include "core/preload/SceneSwitchManager.h"
#include "core/sceneflow/SceneFlow.h"
#include "core/ui/UIManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "devices/settings/GameSettings.h"
#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Engine;
using namespace Engine::Content;
using namespace Halfday;

namespace {

// The loading screen's part here: shown over every scene, gone when the transition completes.
class PlayScreen : public BaseUI {
  HALFDAY_COMPONENT(PlayScreen, "Tests.PlayScreen")
};

// Leaves a log line when it wakes, which lets tests count faders and place them among the other
// steps of a transition. It removes itself only on completion, so after a failed transition
// something else has to take it down.
class Fader : public Component, public IUISceneLoader {
  HALFDAY_COMPONENT(Fader, "Tests.Fader")
 public:
  static void DescribeFields(FieldList<Fader>& f) { f.Add("fadeIn", &Fader::fadeIn); }
  float fadeIn = 0;
  float FadeInDuration() const override { return fadeIn; }

 protected:
  void Wake() override {
    // The number of screens shows whether the interface had been cleared by the time the fader
    // appeared.
    Log::Info("test fader shown over {} screens", UIManager::Instance()->UICollection().size());
    // Without this, a single-mode load would remove the fader together with the scene it was
    // created in.
    Runtime::Current().Scenes().KeepAlive(OwnerRef());
    // AddTo ties the subscription to this component, so a fader destroyed early, as after a failed
    // transition, is not called through a dangling this.
    PreloadSceneHandle::OnPreloadSceneCompleted().Subscribe([this](Unit) { GameObject::Destroy(OwnerRef()); }).AddTo(*this);
  }
};

struct PreloadTest : ::testing::Test {
  TestSupport::LogCapture log;
  std::filesystem::path data = std::filesystem::temp_directory_path() / ("halfday-preload-" + std::to_string(::getpid()));
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<ContentSystem> content;
  std::unique_ptr<BuiltinResources> resources;
  Ref<SceneFlow> flow;
  // Counts from the end of SetUp, so nothing raised while the core scene loads is included. Tests
  // set it back to 0 before they measure another transition.
  int completions = 0;
  DisposableList subscriptions;

  void SetUp() override {
    ComponentRegistry::Global().Register<Fader>();
    RuntimeOptions options;
    options.Application.AssetsDir = std::filesystem::path(HALFDAY_TEST_FIXTURES_DIR) / "startup" / "assets";
    options.Application.DataDir = data;
    runtime = std::make_unique<Runtime>(options);
    content = std::make_unique<ContentSystem>();
    resources = std::make_unique<BuiltinResources>();
    auto init = content->Initialize();
    RunUntil([&] { return init.IsDone(); });
    // The scene comes from inline data and needs no asset; it gives the flow a scene to start
    // from.
    LoadSceneFromData("Starter", nlohmann::json::parse(R"({"objects": [{"name": "StarterRoot"}]})"),
                      LoadSceneMode::Single, "Starter.json");
    flow = SceneFlow::Instance();
    GameSettings::Instance();
    auto core = flow->PreloadCoreScene();
    RunUntil([&] { return core.IsDone(); });
    PreloadSceneHandle::OnPreloadSceneCompleted().Subscribe([this](Unit) { ++completions; }).AddTo(subscriptions);
  }
  void TearDown() override {
    // Ends the counting before the runtime shuts down, so the callback cannot run during teardown.
    subscriptions.Clear();
    flow.reset();
    runtime->Shutdown();
    resources.reset();
    content.reset();
    std::filesystem::remove_all(data);
    runtime.reset();
  }
  // The default of 600 frames at 1/60 s is 10 s of game time. On a timeout every captured line
  // above or below Info level is added as a failure, so the report shows what went wrong and not
  // just that the condition stayed false. The final assert leaves only this function, and the test
  // goes on.
  void RunUntil(const std::function<bool()>& done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) runtime->Tick(1.0 / 60);
    if (!done())
      for (auto& l : log.Lines())
        if (l.level != LogLevel::Info) ADD_FAILURE() << l.text;
    ASSERT_TRUE(done());
  }
  void Launch(std::shared_ptr<PreloadSceneHandle> handle) {
    // Launch() takes no argument and works on this field, so the handle has to be in place first.
    PreloadScene::Instance()->preloadSceneHandle = std::move(handle);
    PreloadScene::Instance()->Launch();
  }
  bool Active(const std::string& key) {
    auto scene = flow->GetScene(key).Scene();
    // Validity is tested first, so a key with no loaded scene gives false instead of matching an
    // equally invalid active scene.
    return scene.IsValid() && runtime->Scenes().ActiveScene() == scene;
  }
  // Into play the way the game goes there, settled.
  void EnterPlay() {
    SceneSwitchManager::Instance()->ToGamePlay();
    // Waits for exactly 1, so completions must be 0 on entry.
    RunUntil([&] { return completions == 1; });
    // The completion makes the fader destroy itself; these frames let it go before a test counts
    // faders.
    runtime->TickFrames(2);
    completions = 0;
    // Set by hand so that the next handle finds the game in play and not at start-up, which
    // decides whether a fader is shown.
    GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
    log.Clear();
  }
  // Gives the index of the first matching line, so earlier transitions must be cleared from the
  // log. With no match it records a failure and returns the line count, which is greater than any
  // real index.
  std::size_t At(const std::string& part) {
    auto& lines = log.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].text.find(part) != std::string::npos) return i;
    ADD_FAILURE() << "no log line with '" << part << "'";
    return lines.size();
  }
  int FadersAlive() { return runtime->Scenes().CountAll<Fader>(); }
  // Works on a copy inside the data folder, so the shared fixtures stay whole and TearDown removes
  // the copy. The name is given without its .json ending.
  void WithoutLoaderData(const std::string& name) {
    auto folder = data / "resources";
    std::filesystem::copy(std::filesystem::path(HALFDAY_TEST_FIXTURES_DIR) / "startup" / "assets" / "resources", folder,
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(folder / "LoaderData" / (name + ".json"));
    resources = std::make_unique<BuiltinResources>(folder);
  }
};

TEST_F(PreloadTest, BackToTheMainMenuFromPlayRunsItsStepsInOrderAndCompletesOnce) {
  EnterPlay();
  // An open screen gives the handle something to clear; with none, the check for 0 screens below
  // would prove nothing.
  auto screen = GameObject::Create("PlayScreen");
  screen->AddComponent<Canvas>();
  screen->AddComponent<CanvasGroup>();
  screen->AddComponent<PlayScreen>();
  ASSERT_EQ(UIManager::Instance()->UICollection().size(), 1u);
  Launch(std::make_shared<PreloadSceneMainMenu>());
  RunUntil([&] { return completions > 0; });
  EXPECT_TRUE(log.Contains(LogLevel::Info, "test fader shown over 0 screens"));  // cleared first
  // Each comparison starts from the line the previous one ended on, so five of them fix the order
  // of six steps: fader, pool disposal, loader removal, scene switch, asset request, assets
  // loaded.
  EXPECT_LT(At("test fader shown"), At("objectpool dispose"));
  EXPECT_LT(At("objectpool dispose"), At("to remove loaderdata count : 1"));
  EXPECT_LT(At("to remove loaderdata count"), At("SwitchToScene MainMenu"));
  EXPECT_LT(At("SwitchToScene MainMenu"), At("AddPreloadData MainMenuLoader"));
  EXPECT_LT(At("AddPreloadData MainMenuLoader"), At("PreloadSceneMainMenu All Asset Loaded"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Count 1"));
  EXPECT_TRUE(Active("MainMenu"));
  EXPECT_TRUE(AssetLoaderHandle::Get<TemplateAsset>("MenuPanel"));
  EXPECT_FALSE(AssetLoaderHandle::Get<TemplateAsset>("HudPanel"));  // released with play
  // The fader asks for its destruction on completion; one more frame lets that finish.
  runtime->Tick();
  EXPECT_EQ(FadersAlive(), 0);

  // A later load (a conversation's assets) does not complete the handle again.
  AssetLoaderHandle::Instance()->AddPreloadData(AssetLoaderData{"OtherLoader", "Other", {{"Other"}}});
  auto more = AssetLoaderHandle::Instance()->Load();
  RunUntil([&] { return more.IsDone(); });
  EXPECT_EQ(completions, 1);
}

TEST_F(PreloadTest, MainMenuHandleAtStartUpShowsNoFader) {
  // The handle is the same one that does show a fader on the way back from play; what differs is
  // the scene the game says it is in.
  GameManager::Instance()->CurrentScene = SceneEnum::Starter;
  Launch(std::make_shared<PreloadSceneMainMenu>());
  RunUntil([&] { return completions == 1; });
  EXPECT_FALSE(log.Contains(LogLevel::Info, "test fader shown"));
  EXPECT_TRUE(Active("MainMenu"));
}

TEST_F(PreloadTest, GameplaySceneFollowsTheDeviceMode) {
  // Brings up the menu first, so the failing transition below has a usable scene to fall back on.
  Launch(std::make_shared<PreloadSceneMainMenuFormStarter>());
  RunUntil([&] { return completions == 1; });
  completions = 0;

  // The game ships no head-mounted scene: that transition fails, names the scene and leaves
  // the menu usable.
  GameSettings::Instance()->DeviceSetting.DeviceMode = DeviceMode::Cardboard;
  Launch(std::make_shared<PreloadSceneGamePlay>());
  // A failed transition never completes, so there is no event to wait for. 120 frames at 1/60 s
  // give it 2 s to fail and clean up.
  runtime->TickFrames(120, 1.0 / 60);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "PreloadSceneGamePlay: the step 'switch' failed: the scene 'GameplayVR'"));
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(Active("MainMenu"));
  // Being the active scene is not enough: its root object must be active too, or the player would
  // face an empty menu.
  EXPECT_TRUE(flow->GetScene("MainMenu").Scene().Get()->RootObjects().front()->ActiveSelf());
  EXPECT_EQ(FadersAlive(), 0);

  GameSettings::Instance()->DeviceSetting.DeviceMode = DeviceMode::Mobile2D;
  // Launching the same kind of handle again also shows that the failure left nothing behind that
  // blocks the next transition.
  Launch(std::make_shared<PreloadSceneGamePlay>());
  RunUntil([&] { return completions == 1; });
  EXPECT_TRUE(Active("Gameplay2D"));
  EXPECT_TRUE(AssetLoaderHandle::Get<TemplateAsset>("HudPanel"));
}

TEST_F(PreloadTest, ReloadOfPlayWithASlowSceneLoadStartsPlayAfterItsSceneIsActive) {
  EnterPlay();
  // Both scene loads are slow; the interface assets after them are fast, so they would finish
  // first if the handle did not wait for its scene.
  content->SetLoadLatencyFrames(40);
  // The line naming the play scene's load is the cue: from then on loads take 1 frame, so the
  // assets could overtake the scene.
  int sink = Log::AddSink([&](const LogLine& line) {
    if (line.text.find("operationHandle SceneLoad(Gameplay2D)") != std::string::npos) content->SetLoadLatencyFrames(1);
  });
  // Holds one entry per completion, telling whether play was active at that moment. Comparing with
  // {true} thus checks both the single completion and its timing.
  std::vector<bool> playActiveAtCompletion;
  PreloadSceneHandle::OnPreloadSceneCompleted()
      .Subscribe([&](Unit) { playActiveAtCompletion.push_back(Active("Gameplay2D")); })
      .AddTo(subscriptions);
  auto reload = SceneSwitchManager::Instance()->ReloadGamePlay();
  // The limit is raised from 600 because the reload passes through two slow scene loads.
  RunUntil([&] { return completions > 0; }, 2000);
  EXPECT_TRUE(reload.IsDone());
  // The sink refers to this fixture but is registered with the global log, so it must go before
  // the test ends.
  Log::RemoveSink(sink);
  EXPECT_EQ(playActiveAtCompletion, std::vector<bool>{true});
  EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                          [](auto& l) { return l.text.starts_with("test fader shown"); }),
            2);
  runtime->Tick();
  EXPECT_EQ(FadersAlive(), 0);  // both faders end on the one completion
  EXPECT_FALSE(flow->GetScene("MainMenu").IsValid());  // the single-mode load removed the kept scenes
  // Gives a late second completion 100 frames in which to show itself.
  runtime->TickFrames(100);
  EXPECT_EQ(completions, 1);
}

TEST_F(PreloadTest, AMissingLoaderDataNamesItAndLeavesPlayOnScreen) {
  EnterPlay();
  // Done after EnterPlay, so going into play uses the full set and only the way back meets the
  // gap.
  WithoutLoaderData("MainMenuLoader");
  auto back = SceneSwitchManager::Instance()->ToMainMenu();
  runtime->TickFrames(200, 1.0 / 60);
  // The switch itself must end although the completion never comes; waiting for that event alone
  // would hang it.
  EXPECT_TRUE(back.IsDone());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "PreloadSceneMainMenu: the step 'loader data' failed: the loader data 'MainMenuLoader' is missing"));
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(Active("Gameplay2D"));
  EXPECT_EQ(FadersAlive(), 0);  // both the switch manager's fader and the handle's are gone
}

TEST_F(PreloadTest, EachHandleReachesItsSceneWithItsAssetsAndFaders) {
  struct Row {
    // A factory, so each handle is constructed when its turn comes, in the state the rows before
    // it have left.
    std::function<std::shared_ptr<PreloadSceneHandle>()> make;
    const char* scene;  // active afterwards; null: unchanged
    const char* asset;  // loaded afterwards; null: none
    int faders;
    bool completes;
  };
  // The rows share one runtime and their order matters. A row with a null scene is compared with
  // whatever the row before it ended in, so after the download row that is the main menu. The
  // result row stands last because its load removes the scenes kept so far, which the check after
  // the loop relies on.
  const Row rows[] = {
      {[] { return std::make_shared<PreloadSceneMainMenuFormStarter>(); }, "MainMenu", "MenuPanel", 0, true},
      {[] { return std::make_shared<PreloadSceneTimeline>(); }, "GameTimeline", "TimelinePanel", 1, true},
      {[] { return std::make_shared<PreloadSceneDownloadVideo>(); }, "MainMenu", "MenuPanel", 1, true},
      {[] { return std::make_shared<PreloadSceneVideo>(); }, nullptr, nullptr, 0, false},
      {[] { return std::make_shared<PreloadDizovedoToMainMenuHandle>(); }, nullptr, nullptr, 0, false},
      {[] { return std::make_shared<PreloadActorConversation>([] { return "DayOne"; }); }, nullptr, "DayOneClip", 0, false},
      {[] { return std::make_shared<PreloadSceneGamePlay>(); }, "Gameplay2D", "HudPanel", 1, true},
      {[] { return std::make_shared<PreloadSceneGameResult>(); }, "GameResult", "ResultPanel", 0, true},
  };
  GameManager::Instance()->CurrentScene = SceneEnum::MainMenu;
  for (auto& row : rows) {
    auto handle = row.make();
    SCOPED_TRACE(std::string(handle->Name()));
    log.Clear();
    completions = 0;
    auto before = runtime->Scenes().ActiveScene();
    Launch(handle);
    // A fixed 200 frames instead of a wait for completion: some rows must not complete at all, and
    // in the others a second completion would be noticed.
    runtime->TickFrames(200, 1.0 / 60);
    EXPECT_EQ(completions, row.completes ? 1 : 0);
    EXPECT_EQ(static_cast<int>(std::count_if(log.Lines().begin(), log.Lines().end(),
                                             [](auto& l) { return l.text.starts_with("test fader shown"); })),
              row.faders);
    if (row.scene) {
      auto scene = flow->GetScene(row.scene).Scene();
      EXPECT_TRUE(scene.IsValid() && runtime->Scenes().ActiveScene() == scene);
    } else {
      EXPECT_EQ(runtime->Scenes().ActiveScene(), before);
    }
    if (row.asset) {
      EXPECT_TRUE(AssetLoaderHandle::Get<TemplateAsset>(row.asset));
    }
    // Holds for the rows that change nothing too: they have to finish without an error.
    for (auto& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
  }
  // The result scene was loaded alone: the kept scenes are gone.
  EXPECT_FALSE(flow->GetScene("GameTimeline").IsValid());
}

}  // namespace
