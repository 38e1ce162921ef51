// The test scenes' components as integration tests of scene flow, the pools and the asset
// loader, over the shipped test scenes and content on the virtual clock.
#include "app/GameStartup.h"
#include "content/fragments/LoaderDataResource.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "core/pools/AssetToPoolManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/sceneflow/SceneFlow.h"
#include "debug/testscenes/AssetScene.h"
#include "debug/testscenes/DemoAddressable.h"
#include "debug/testscenes/POCPopups.h"
#include "debug/testscenes/PocTeyraDayActorLoaderFragment.h"
#include "debug/testscenes/SceneThemeUI.h"
#include "debug/testscenes/TestSceneFlow.h"
#include "devices/settings/GameSettings.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/Scene.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

using namespace Engine;
using namespace Halfday;

namespace {

// Runs the test-scene components against the shipped assets in a full runtime that the tests drive
// frame by frame. SetUp builds the runtime, the UI system and the game in that order, then ticks
// until the content is initialised. A test starts an operation, waits for its task through Await,
// and only then reads the outcome from scene names, object counts, content load counts, pools or
// the captured log. The load counts tell a reused or released asset from one that was loaded
// again. TearDown shuts the runtime down before it frees the objects built on it.
struct TestScenes : ::testing::Test {
  TestSupport::LogCapture log;
  // The process id keeps test processes running side by side out of each other's data. Tests
  // within one process share the path, so TearDown has to remove it.
  std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("halfday-testscenes-" + std::to_string(::getpid()));
  std::unique_ptr<Runtime> runtime;
  NullRenderer renderer{800, 600};
  std::unique_ptr<UISystem> ui;
  std::unique_ptr<GameStartup> game;

  void SetUp() override {
    RuntimeOptions options;
    options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
    options.Application.DataDir = data;
    runtime = std::make_unique<Runtime>(options);
    ui = std::make_unique<UISystem>(*runtime, &renderer);
    game = std::make_unique<GameStartup>();
    auto init = game->Content().Initialize();
    RunUntil([&] { return init.IsDone(); });
  }
  void TearDown() override {
    // The captured log is printed only for a failed test, with Info lines left out.
    if (HasFailure())
      for (auto& l : log.Lines())
        if (l.level != LogLevel::Info) std::cerr << l.text << "\n";
    // Shutdown runs while the game and the UI still exist. They are then freed in reverse order of
    // creation, the runtime after the UI system that was built on a reference to it, and the data
    // folder goes last.
    runtime->Shutdown();
    game.reset();
    ui.reset();
    runtime.reset();
    std::filesystem::remove_all(data);
  }
  // The condition is tested before each tick, so one that already holds costs no frame, and it is
  // tested once more in the assertion, so it must give the same answer when repeated. The
  // assertion returns from this helper only: after a timeout the test is marked failed but the
  // caller carries on.
  template <typename F>
  void RunUntil(F done, int frames = 200) {
    for (int i = 0; i < frames && !done(); ++i) runtime->Tick();
    ASSERT_TRUE(done());
  }
  void Await(const Task<void>& task) { RunUntil([&] { return task.IsDone(); }); }
  // Counts exact matches among active objects, so a copy has to be asked for with its "(Clone)"
  // suffix.
  int CountNamed(const std::string& name) const {
    int n = 0;
    runtime->Scenes().ForEachActiveObject([&](GameObject& o) {
      n += o.Name() == name;
      return true;
    });
    return n;
  }
  std::string ActiveScene() { return runtime->Scenes().ActiveScene().Get()->Name(); }
};

// The copies go 1, 2, 1 over a single, an additive and another single load, while the template's
// load count stays at 1 throughout.
TEST_F(TestScenes, SwitchingByNameLoadsTheUIOnceAndCopiesItEachTime) {
  auto flow = TestSceneFlow::Instance();
  Task<void> first = flow->ChangeAddressableSceneByName("SceneSample2", LoadSceneMode::Single);
  Await(first);
  EXPECT_EQ(ActiveScene(), "SceneSample2");
  EXPECT_EQ(CountNamed("TestSceneFlowUI(Clone)"), 1);
  EXPECT_EQ(game->Content().LoadCount("TestScenes/TestSceneFlowUI"), 1);
  auto templ = flow->UITemplate();

  // Additive: the second scene joins, the template is not loaded again, one more copy.
  Task<void> second = flow->ChangeAddressableSceneByName("SceneSample3", LoadSceneMode::Additive);
  Await(second);
  EXPECT_EQ(flow->UITemplate(), templ);
  EXPECT_EQ(game->Content().LoadCount("TestScenes/TestSceneFlowUI"), 1);
  EXPECT_EQ(CountNamed("TestSceneFlowUI(Clone)"), 2);

  // Through the copied UI's list: index 5 is the lobby; one outside the list changes nothing.
  auto list = runtime->Scenes().FindFirst<TestSceneFlowUI>();
  ASSERT_TRUE(list);
  // With six scenes listed the valid indexes are 0 to 5, so 6 is the first one past the end. The
  // refused request still finishes its task, which is what lets Await return.
  Task<void> outside = list->GoToScenIndex(6);
  Await(outside);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "scene index 6 is outside the 6 listed"));
  // SceneSample3 was added without becoming the active scene, so the name expected here is still
  // that of the first load.
  EXPECT_EQ(ActiveScene(), "SceneSample2");
  Task<void> lobby = list->GoToScenIndex(5);
  Await(lobby);
  EXPECT_EQ(ActiveScene(), "EVENT_LOBBY");
  EXPECT_EQ(CountNamed("TestSceneFlowUI(Clone)"), 1);  // single mode: the older copies went with their scenes
  EXPECT_EQ(game->Content().LoadCount("TestScenes/TestSceneFlowUI"), 1);
}

TEST_F(TestScenes, ButtonsReleaseThenLoadEachSceneAlone) {
  // Starting in SceneSample1 makes the first button load the scene that is already active, so a
  // reload of the same scene is covered too.
  ASSERT_TRUE(game->LoadScene("SceneSample1"));
  runtime->Tick();
  const std::pair<int, const char*> table[] = {{1, "SceneSample1"}, {2, "SceneSample2"}, {3, "SceneSample3"},
                                               {4, "TESTSCENEFLOW_SCENE4"}, {5, "TESTSCENEFLOW_SCENE5"}};
  for (auto [button, scene] : table) {
    auto flow = TestSceneFlow::Instance();
    switch (button) {
      case 1: flow->ChangeScene1(); break;
      case 2: flow->ChangeScene2(); break;
      case 3: flow->ChangeScene3(); break;
      case 4: flow->ChangeScene4(); break;
      default: flow->ChangeScene5(); break;
    }
    // The button calls hand nothing back that is used here; the task to wait for is read from
    // Running().
    Await(flow->Running());
    EXPECT_EQ(ActiveScene(), scene);
    EXPECT_EQ(runtime->Scenes().LoadedScenes().size(), 1u) << scene;
  }
  auto release = runtime->Scenes().FindFirst<TestReleaseScene>();
  ASSERT_TRUE(release);
  release->ReleaseSceneButton();
  Await(release->Running());
  EXPECT_EQ(ActiveScene(), "EVENT_LOBBY");
}

// Follows one theme from load through its popups to release, then loads the other. Both steps that
// load are awaited, while ClearTheme takes effect on the loader within the call.
TEST_F(TestScenes, ThemesLoadUnderOneKeyAndClearReleasesThem) {
  AssetToPoolManager::Instance();
  auto themes = GameObject::Create("Themes")->AddComponent<SceneThemeUI>();
  themes->LoadTheme1();
  Await(themes->Running());
  auto pools = ObjectPoolManager::Instance();
  EXPECT_TRUE(pools->HasPool("Popup1"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "data DemoTheme1"));
  EXPECT_TRUE(AssetLoaderHandle::Instance()->IsLoaded(SceneThemeUI::ThemeLoaderKey));
  EXPECT_EQ(game->Content().LoadCount("TestScenes/DemoTheme1/Popup1"), 1);
  // Loading the theme already leaves one first popup open, which is the one the next steps act on.
  EXPECT_EQ(runtime->Scenes().CountAll<POCPopup1>(), 1);

  // The popups open one another from their pools, and the second closes back into its own.
  auto popup1 = runtime->Scenes().FindFirst<POCPopup1>();
  ASSERT_TRUE(popup1);
  popup1->OpenPopup2();
  auto popup2 = runtime->Scenes().FindFirst<POCPopup2>();
  ASSERT_TRUE(popup2);
  popup2->OpenPopup3();
  EXPECT_EQ(runtime->Scenes().CountAll<POCPopup3>(), 1);
  popup2->ClosePopup();
  EXPECT_EQ(runtime->Scenes().CountAll<POCPopup2>(), 0);

  themes->ClearTheme();
  EXPECT_FALSE(AssetLoaderHandle::Instance()->IsLoaded(SceneThemeUI::ThemeLoaderKey));
  EXPECT_EQ(game->Content().LoadCount("TestScenes/DemoTheme1/Popup1"), 0);
  // The loader entry and the load count are checked straight after ClearTheme, but the pool is
  // checked only after one more frame.
  runtime->Tick();
  EXPECT_FALSE(pools->HasPool("Popup1"));

  themes->LoadTheme2();
  Await(themes->Running());
  EXPECT_EQ(game->Content().LoadCount("TestScenes/DemoTheme2/Popup1"), 1);
  // Both themes have an asset called Popup1, told apart by folder, so the two counts show which
  // theme is held.
  EXPECT_EQ(game->Content().LoadCount("TestScenes/DemoTheme1/Popup1"), 0);
}

TEST_F(TestScenes, LoadObjectCountsTheLocationsAndRefusesAnUnknownKey) {
  auto themes = GameObject::Create("Themes")->AddComponent<SceneThemeUI>();
  themes->_assetLoaderData = "DemoAddressableLoader";
  themes->LoadLocationKey = "DemoAddressable";
  themes->LoadObjectButton();
  Await(themes->Running());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Location count : 2"));
  // The same component is used again with another key. The log is not cleared in between, but the
  // two messages differ, so the first run cannot satisfy the second check.
  themes->LoadLocationKey = "Nowhere";
  themes->LoadObjectButton();
  Await(themes->Running());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "holds no locations under 'Nowhere'"));
}

TEST_F(TestScenes, PoolQueueGrowsByOneEveryElevenSeconds) {
  AssetToPoolManager::Instance();  // as in the start-up scene: released assets take their pools along
  auto demo = GameObject::Create("Demo")->AddComponent<DemoAddressable>();
  demo->_assetLoaderData = "DemoAddressableLoader";
  demo->LoadObjectButton();
  Await(demo->Running());
  ASSERT_EQ(demo->Queue().size(), 2u);  // one object of each pool
  ASSERT_EQ(game->Content().LoadCount("TestScenes/DemoCube"), 1);

  demo->TryCallObject();
  std::vector<std::size_t> sizes;
  // Ten frames of 0.1 s make one second, and the queue is sampled at seconds 11, 22, 33 and 44.
  // From the 2 objects at the start, a net gain of one per period gives 3, 4, 5 and 6.
  for (int second = 1; second <= 44; ++second) {
    runtime->TickFrames(10, 0.1);
    if (second % 11 == 0) sizes.push_back(demo->Queue().size());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 4, 5, 6}));

  // Released: the pools and their objects go, and the returns skip what went with them.
  demo->ReleaseObject();
  // Three more seconds of frames give returns still under way time to run after their pools are
  // gone.
  runtime->TickFrames(30, 0.1);
  EXPECT_EQ(game->Content().LoadCount("TestScenes/DemoCube"), 0);
  EXPECT_FALSE(ObjectPoolManager::Instance()->HasPool("DemoCube"));
  for (auto& o : demo->Queue()) EXPECT_TRUE(Alive(o));

  // Streams end with the component.
  GameObject::Destroy(demo->OwnerRef());
  // No assertion follows: these three seconds pass if nothing still running touches the destroyed
  // component.
  runtime->TickFrames(30, 0.1);
}

TEST_F(TestScenes, AssetSceneDescriptions) {
  TestAssetScene scene;
  int called = 0;
  scene.PrepareData([&] { ++called; });
  EXPECT_EQ(called, 1);
  EXPECT_EQ(scene.toSceneName, "assets/scenes/SceneSample1.json");
  EXPECT_EQ(scene.PathCollection().count("FemaleDummy"), 1u);
  scene.Dispose();
  EXPECT_TRUE(scene.PathCollection().empty());
  AssetScene base;
  base.PrepareData([&] { ++called; });
  // The counter is still 1 from the derived scene, so the base PrepareData did not call its
  // callback.
  EXPECT_EQ(called, 1);
  EXPECT_EQ(TestAssetLoader().Labels, (std::vector<std::string>{"Login", "default"}));
}

// Covers the fragment's lifetime as well as its events: it must outlive the caller's reference
// while it loads, and be gone once its task ends, whether it succeeded or failed.
TEST_F(TestScenes, ProofOfConceptFragmentAnnouncesTheConversationOnce) {
  std::vector<std::string> events;
  DisposableList subscriptions;
  GamePlayEvents::OnLoadActorPlayableComplete().Subscribe([&](Unit) { events.push_back("playable"); }).AddTo(subscriptions);
  // The mode is set before the fragment starts, as the loader name checked below carries the 2D
  // suffix.
  GameSettings::Instance()->DeviceSetting.DeviceMode = DeviceMode::Mobile2D;
  auto fragment = std::make_shared<PocTeyraDayActorLoaderFragment>([] { return std::string("Teyra_Day1"); });
  std::weak_ptr<PocTeyraDayActorLoaderFragment> weak = fragment;
  Task<void> start = fragment->Start();
  // Drops the test's only owning reference while the load may still be running, so the fragment
  // has to be kept alive from elsewhere until it is done. The weak pointer then shows that nothing
  // holds it any longer.
  fragment.reset();
  Await(start);
  // Await only sees that the task is done; reading the result brings out an exception it may have
  // ended with.
  start.Result();
  EXPECT_EQ(events, (std::vector<std::string>{"playable"}));
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "PreloadActorConversation"));
  // The name is the conversation "Teyra_Day1" followed by "2DLoader", so the 2 belongs to the
  // suffix and not to the day.
  EXPECT_TRUE(log.Contains(LogLevel::Info, "CurrentConversation Teyra_Day12DLoader"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "OnAssetLoderCompleted "));

  // A conversation without loader data ends the fragment: a later load announces nothing.
  auto missing = std::make_shared<PocTeyraDayActorLoaderFragment>([] { return std::string("Nobody"); });
  weak = missing;
  Task<void> failed = missing->Start();
  missing.reset();
  Await(failed);
  EXPECT_THROW(failed.Result(), MissingLoaderData);
  EXPECT_TRUE(weak.expired());
  auto demo = GameObject::Create("Demo")->AddComponent<DemoAddressable>();
  demo->_assetLoaderData = "DemoAddressableLoader";
  demo->LoadObjectButton();
  Await(demo->Running());
  // An unrelated load has completed since, and the count is still the one event of the first
  // fragment, so neither fragment is left listening.
  EXPECT_EQ(events.size(), 1u);
}

}  // namespace
