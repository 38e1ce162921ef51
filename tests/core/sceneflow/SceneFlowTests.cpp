/*
 * Drives SceneFlow through preloading, switching, single loads, failures, queued loads and
 * release, on a real Runtime and ContentSystem fed from the fixture assets. Loads take simulated
 * frames, so a test starts an operation and ticks the runtime until the returned task is done. A
 * probe component in the scenes writes to a journal when it is enabled, disabled or reaches its
 * first frame, and tests compare that journal to see what a scene went through. SetUp loads a
 * Starter scene and empties the journal before a test begins.
 */
#include "core/events/GamePlayEvents.h"
#include "core/loadinglayer/LoadScreenIngameLayer.h"
#include "core/sceneflow/SceneFlow.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Content;
using Halfday::GamePlayEvents;
using Halfday::SceneFlow;

namespace {

// Scene loading creates the probes from data, so a global is how they reach the running test's
// journal. SetUp points it there and TearDown clears it.
std::vector<std::string>* g_journal = nullptr;

class SceneProbe : public Component {
  HALFDAY_COMPONENT(SceneProbe, "Tests.SceneProbe")
 public:
  // The label is filled from the scene data and tells the scenes apart in the journal.
  static void DescribeFields(FieldList<SceneProbe>& f) { f.Add("label", &SceneProbe::label); }
  std::string label;

 protected:
  void OnEnable() override { Log("enable"); }
  void OnDisable() override { Log("disable"); }
  void FirstFrame() override { Log("first"); }

 private:
  void Log(const char* what) {
    if (g_journal) g_journal->push_back(label + ":" + what);
  }
};

struct SceneFlowTest : ::testing::Test {
  TestSupport::LogCapture log;
  std::vector<std::string> journal;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<ContentSystem> content;
  Ref<SceneFlow> flow;
  DisposableList subscriptions;
  SceneHandle starter;

  // The order counts: the journal pointer and the probe's registration must be there before
  // Starter is loaded. The last tick takes Starter through a frame, and clearing the journal drops
  // what its probe wrote.
  void SetUp() override {
    g_journal = &journal;
    ComponentRegistry::Global().Register<SceneProbe>();
    RuntimeOptions options;
    options.Application.AssetsDir = std::filesystem::path(HALFDAY_TEST_FIXTURES_DIR) / "sceneflow" / "assets";
    // The process id keeps test processes that run side by side out of each other's data.
    options.Application.DataDir = std::filesystem::temp_directory_path() / ("halfday-flow-" + std::to_string(::getpid()));
    runtime = std::make_unique<Runtime>(options);
    content = std::make_unique<ContentSystem>();
    // Three frames per load leave time to see a task pending and progress part-way.
    content->SetLoadLatencyFrames(3);
    auto init = content->Initialize();
    Run(init);
    starter = LoadSceneFromAssets("Starter", LoadSceneMode::Single);
    flow = SceneFlow::Instance();
    runtime->Tick();
    journal.clear();
  }
  // Subscriptions go first because their callbacks refer to locals of the finished test. The data
  // folder is removed while the runtime can still name it, and the journal pointer is cleared
  // last, so a probe disabled during shutdown still has a valid place to write.
  void TearDown() override {
    subscriptions.Clear();
    flow.reset();
    runtime->Shutdown();
    content.reset();
    std::filesystem::remove_all(runtime->App().DataPath());
    runtime.reset();
    g_journal = nullptr;
  }
  // Ticks until the task is done or the frames run out. ASSERT_TRUE returns from this function
  // alone, so after a timeout the calling test is marked as failed but goes on.
  template <typename T>
  void Run(const T& pending, int frames = 100) {
    for (int i = 0; i < frames && !pending.IsDone(); ++i) runtime->Tick();
    ASSERT_TRUE(pending.IsDone());
  }
  void Preload() {
    auto t = flow->PreloadCoreScene();
    Run(t);
    // Drops the enable and disable lines of preloading, so a test sees what its own switches
    // cause.
    journal.clear();
  }
  bool RootsOn(std::string_view key) {
    // Judges a scene by its first root object; an unloaded scene counts as off.
    auto scene = flow->GetScene(std::string(key)).Scene();
    return scene.IsValid() && scene.Get()->RootObjects().front()->ActiveSelf();
  }
};

TEST_F(SceneFlowTest, PreloadLoadsTheCoreScenesInOrderEnablingAndDisablingEachOnceWithProgress) {
  std::vector<float> progress;
  int completions = 0;
  GamePlayEvents::OnLoadSceneProgress().Subscribe([&](float p) { progress.push_back(p); }).AddTo(subscriptions);
  GamePlayEvents::OnloadCoreSceneComplete().Subscribe([&](Unit) { ++completions; }).AddTo(subscriptions);
  std::vector<ThreadPriority> priorities;
  auto t = flow->PreloadCoreScene();
  // The priority is read before each tick, so the first reading shows that the call itself already
  // raised it.
  for (int i = 0; i < 100 && !t.IsDone(); ++i) {
    priorities.push_back(runtime->App().BackgroundLoadingPriority());
    runtime->Tick();
  }
  ASSERT_TRUE(t.IsDone());
  EXPECT_EQ(journal, (std::vector<std::string>{"MainMenu:enable", "MainMenu:disable", "Gameplay2D:enable",
                                               "Gameplay2D:disable", "GameTimeline:enable", "GameTimeline:disable"}));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(runtime->Scenes().ActiveScene(), starter);
  EXPECT_EQ(priorities.front(), ThreadPriority::High);
  EXPECT_EQ(runtime->App().BackgroundLoadingPriority(), ThreadPriority::BelowNormal);
  // Three frames per load, each publishing the fraction reached so far.
  ASSERT_GE(progress.size(), 6u);
  EXPECT_LT(progress[0], progress[1]);
  for (float p : progress) EXPECT_TRUE(p >= 0.0f && p <= 1.0f);
  // The extra frames would bring out a ":first" line if a preloaded root were still on.
  runtime->TickFrames(3);
  EXPECT_EQ(std::count_if(journal.begin(), journal.end(), [](auto& s) { return s.ends_with(":first"); }), 0);
}

TEST_F(SceneFlowTest, SwitchingMovesRootsAndTheActiveScene) {
  Preload();
  auto toMenu = flow->SwitchToScene("MainMenu");
  EXPECT_TRUE(toMenu.IsDone());  // kept and valid: activation only, no load
  EXPECT_TRUE(toMenu.Result());
  EXPECT_TRUE(starter.Get()->RootObjects().front()->ActiveSelf());  // not current, so not switched off
  EXPECT_TRUE(RootsOn("MainMenu"));
  EXPECT_EQ(runtime->Scenes().ActiveScene(), flow->GetScene("MainMenu").Scene());
  runtime->Tick();
  EXPECT_EQ(journal, (std::vector<std::string>{"MainMenu:enable", "MainMenu:first"}));

  journal.clear();
  auto play = flow->SwitchToScene("Gameplay2D");
  // MainMenu is the current scene by now, unlike Starter above, so this switch turns it off.
  EXPECT_FALSE(RootsOn("MainMenu"));
  EXPECT_TRUE(RootsOn("Gameplay2D"));
  journal.clear();
  auto again = flow->SwitchToScene("Gameplay2D");  // the current scene: off, then on again
  EXPECT_EQ(journal, (std::vector<std::string>{"Gameplay2D:disable", "Gameplay2D:enable"}));
}

TEST_F(SceneFlowTest, AfterASingleLoadTheNextSwitchLoadsItsTargetAgain) {
  Preload();
  auto first = flow->SwitchToScene("MainMenu");
  // Kept to show that the single load invalidates the old handle and that the later switch yields
  // a different scene.
  auto oldMenu = flow->GetScene("MainMenu").Scene();
  auto result = flow->AddressableLoadScene("GameResult", LoadSceneMode::Single, true, 100);
  Run(result);
  EXPECT_FALSE(oldMenu.IsValid());
  EXPECT_FALSE(starter.IsValid());
  EXPECT_TRUE(result.Result().IsValid());
  // The remembered scene is no longer valid, so the switch has to load it instead of just
  // activating it.
  auto back = flow->SwitchToScene("MainMenu");
  EXPECT_FALSE(back.IsDone());  // a fresh load
  Run(back);
  EXPECT_TRUE(back.Result());
  EXPECT_NE(flow->GetScene("MainMenu").Scene(), oldMenu);
  EXPECT_TRUE(RootsOn("MainMenu"));
  EXPECT_TRUE(RootsOn("GameResult"));  // never current, so never switched off
}

TEST_F(SceneFlowTest, FailedLoadsAndSwitchesLeaveThePreviousSceneUsable) {
  // A load that ends as failed gives an invalid scene and an error line, and its entry is not
  // kept.
  auto failed = flow->AddressableLoadScene("Broken", LoadSceneMode::Additive, true, 1);
  Run(failed);
  EXPECT_FALSE(failed.Result().IsValid());
  EXPECT_FALSE(flow->GetScene("Broken").Load.IsValid());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "LoadScene status: Failed, scene: Broken, error:"));
  EXPECT_EQ(runtime->App().BackgroundLoadingPriority(), ThreadPriority::High);

  // This failure throws instead: the call returns normally and the exception comes out of
  // Result().
  content->InjectFailure("MainMenu", ContentSystem::Failure::Throw);
  auto thrown = flow->AddressableLoadScene("MainMenu", LoadSceneMode::Additive, true, 1);
  EXPECT_THROW(thrown.Result(), ContentException);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "LoadScene FAILED: MainMenu\n"));

  // The preload goes on past a throwing load and still completes.
  int completions = 0;
  GamePlayEvents::OnloadCoreSceneComplete().Subscribe([&](Unit) { ++completions; }).AddTo(subscriptions);
  auto preload = flow->PreloadCoreScene();
  Run(preload);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(flow->GetScene("Gameplay2D").IsValid());

  auto toPlay = flow->SwitchToScene("Gameplay2D");
  // A failed switch yields false and must leave Gameplay2D on and current.
  auto toBroken = flow->SwitchToScene("Broken");
  Run(toBroken);
  EXPECT_FALSE(toBroken.Result());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "SwitchToScene Broken failed"));
  EXPECT_TRUE(RootsOn("Gameplay2D"));
  EXPECT_EQ(flow->CurrentScene().Scene(), flow->GetScene("Gameplay2D").Scene());
}

TEST_F(SceneFlowTest, LoaderCallbacksAddUpAndReleaseForgetsScenes) {
  int runs = 0;
  auto handler = [&] { ++runs; };
  // Adding the same handler twice makes it run twice, so runs reaches 2 after one load.
  flow->SetOnComplete(handler);
  flow->SetOnComplete(handler);
  flow->AddSceneLoader("GameTimeline", LoadSceneMode::Additive, true, 1);
  auto t = flow->LoadStart();
  Run(t);
  EXPECT_EQ(runs, 2);

  Preload();
  // This copy of the handle turns invalid on release, and the flow's own entry no longer holds a
  // load.
  auto scene = flow->GetScene("GameTimeline").Scene();
  auto release = flow->ReleaseScene("GameTimeline");
  Run(release);
  EXPECT_FALSE(scene.IsValid());
  EXPECT_FALSE(flow->GetScene("GameTimeline").Load.IsValid());
  log.Clear();
  // Releasing an unknown key finishes at once and leaves one log line.
  auto none = flow->ReleaseScene("Nothing");
  EXPECT_TRUE(none.IsDone());
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace

namespace {

TEST_F(SceneFlowTest, AQueuedSceneRegistersWithTheLoadingLayerWhichLoadsIt) {
  auto layer = Halfday::LoadScreenIngameLayer::Instance();
  int loaded = 0;
  flow->SetOnComplete([&] { ++loaded; });
  flow->AddSceneLoader("GameTimeline", LoadSceneMode::Additive, true, 1);
  // Queueing the scene is enough to register with the layer; the test never does so itself.
  EXPECT_EQ(layer->RegisteredCount(), 1u);
  auto run = layer->LaunchLoader();
  // Waits for both the task and the layer's queue, ticking 0.05 s at each check.
  TestSupport::WaitUntil([&] {
    runtime->Tick(0.05);
    return run.IsDone() && !layer->QueueIsRunning();
  });
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Load Completed"));
  EXPECT_EQ(layer->RegisteredCount(), 0u);
}

}  // namespace
