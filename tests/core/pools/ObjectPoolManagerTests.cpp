/*
 * Checks how pools follow the assets they are made from: loaded templates become pools, instances
 * go out and come back, and releasing the assets ends both. The fixture starts a Runtime and a
 * content system over test assets and takes the loader, bridge and pool singletons; LoadPopups is
 * the common first step, after which the tests look at the pool manager and the captured log.
 * Pending work advances only while the runtime ticks, which Run does for at most 50 frames. The
 * last test turns to the fader canvases and measures their waits in frames.
 */
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/SoundEvents.h"
#include "core/pools/AssetToPoolManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/pools/ReturnToPool.h"
#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Content;
using namespace Halfday;

namespace {

class Fader : public Component, public IUISceneLoader {
  HALFDAY_COMPONENT(Fader, "Tests.Fader")
 public:
  // The value comes from asset data through this field: the last test reads 0.5 and 2.0 where the
  // member starts at 0.
  static void DescribeFields(FieldList<Fader>& f) { f.Add("fadeIn", &Fader::fadeIn); }
  float fadeIn = 0;
  float FadeInDuration() const override { return fadeIn; }
};

struct PoolTest : ::testing::Test {
  TestSupport::LogCapture log;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<ContentSystem> content;
  std::unique_ptr<BuiltinResources> resources;
  Ref<AssetLoaderHandle> loader;
  Ref<ObjectPoolManager> pools;
  Ref<AssetToPoolManager> bridge;

  void SetUp() override {
    // Registered before any content is loaded, so that data naming Tests.Fader finds its type.
    ComponentRegistry::Global().Register<Fader>();
    RuntimeOptions options;
    options.Application.AssetsDir = std::filesystem::path(HALFDAY_TEST_FIXTURES_DIR) / "pools" / "assets";
    // The process id keeps test processes that run side by side out of each other's folder.
    options.Application.DataDir = std::filesystem::temp_directory_path() / ("halfday-pools-" + std::to_string(::getpid()));
    runtime = std::make_unique<Runtime>(options);
    content = std::make_unique<ContentSystem>();
    resources = std::make_unique<BuiltinResources>();
    auto init = content->Initialize();
    Run(init);
    loader = AssetLoaderHandle::Instance();
    // Taken before the first load, because templates reach the pools through this component, as
    // the test that disables it shows.
    bridge = AssetToPoolManager::Instance();
    pools = ObjectPoolManager::Instance();
  }
  void TearDown() override {
    // The references go first, and Shutdown runs while resources and content still exist. The
    // runtime is destroyed last because DataPath is read from it to remove the folder.
    loader.reset();
    pools.reset();
    bridge.reset();
    runtime->Shutdown();
    resources.reset();
    content.reset();
    std::filesystem::remove_all(runtime->App().DataPath());
    runtime.reset();
  }
  template <typename T>
  void Run(const T& pending) {
    for (int i = 0; i < 50 && !pending.IsDone(); ++i) runtime->Tick();
    // After a timeout this leaves only Run; the calling test continues with the failure recorded.
    ASSERT_TRUE(pending.IsDone());
  }
  void LoadPopups() {
    AssetLoaderData data;
    data.Name = "PopupLoader";
    data.Key = "Popups";
    data.LabelToPoolDatas.push_back({"Popups", true, LabelToPoolData::ObjectType::GameObject});
    loader->AddPreloadData(data);
    auto t = loader->Load();
    Run(t);
  }
};

TEST_F(PoolTest, EveryLoadedTemplateBecomesOnePoolAndInstancesGoUnderTheirRoot) {
  LoadPopups();
  EXPECT_TRUE(pools->HasPool("UIPopup"));
  EXPECT_FALSE(pools->HasPool("Table"));  // data assets are not pooled
  // Takes the entry out so the next LoadPopups adds it afresh, while the one after that runs with
  // the entry in place. Neither may add a second pool for the key.
  loader->RemoveLoader("Popups");
  LoadPopups();
  LoadPopups();  // already loaded: nothing new
  EXPECT_EQ(pools->KeyCount(), 1u);

  struct Case {
    RootName root;
    const char* parent;
  };
  // RootName::GameObject is the odd case: its parent is called PoolRoot. Nothing is returned
  // between rounds, so each Get hands out a further instance.
  for (Case c : {Case{RootName::UI, "UI"}, Case{RootName::Sound, "Sound"}, Case{RootName::GameObject, "PoolRoot"}}) {
    auto instance = pools->Get("UIPopup", c.root);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->Name(), "UIPopup");
    EXPECT_EQ(instance->Parent()->Name(), c.parent);
    EXPECT_TRUE(instance->ActiveSelf());
    EXPECT_TRUE(instance->GetComponent<ReturnToPool>());
  }
}

TEST_F(PoolTest, ReleasedInstancesAreReusedAndAReturnTwiceIsRefused) {
  LoadPopups();
  auto a = pools->Get("UIPopup");
  pools->ReturnToPool(a);
  EXPECT_FALSE(a->ActiveSelf());
  // Getting the same object back shows reuse instead of a new copy, and it leaves the instance
  // taken again for the double return below.
  EXPECT_EQ(pools->Get("UIPopup"), a);
  pools->ReturnToPool(a);
  pools->ReturnToPool(a);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "already been released"));

  // An idle instance destroyed behind the pool's back is skipped.
  GameObject::DestroyImmediate(a);
  auto b = pools->Get("UIPopup");
  EXPECT_TRUE(Alive(b));
  EXPECT_NE(b, a);
}

TEST_F(PoolTest, ReleasingTheAssetDestroysTakenAndIdleInstances) {
  LoadPopups();
  auto taken1 = pools->Get("UIPopup");
  auto taken2 = pools->Get("UIPopup");
  auto idle = pools->Get("UIPopup");
  pools->ReturnToPool(idle);
  loader->ReleaseAll();
  // Gives destruction one frame to take effect before the instances are checked.
  runtime->Tick();
  EXPECT_FALSE(Alive(taken1));
  EXPECT_FALSE(Alive(taken2));
  EXPECT_FALSE(Alive(idle));
  EXPECT_EQ(pools->Get("UIPopup"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Error form name UIPopup not find on ObjectPoolCollection"));
  EXPECT_EQ(pools->KeyCount(), 0u);
}

TEST_F(PoolTest, DisposeForgetsTemplatesWithoutBreakingALaterGet) {
  LoadPopups();
  pools->DisposePools();
  // Disposal drops the template but keeps the key, so HasPool and HasTemplate disagree until the
  // asset is released and the key goes too.
  EXPECT_TRUE(pools->HasPool("UIPopup"));
  EXPECT_FALSE(pools->HasTemplate("UIPopup"));
  EXPECT_EQ(pools->Get("UIPopup"), nullptr);  // no template: logged, no crash
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Pool UIPopup has no template"));
  loader->ReleaseAll();
  EXPECT_FALSE(pools->HasPool("UIPopup"));
  EXPECT_EQ(pools->KeyCount(), 0u);
}

TEST_F(PoolTest, DisablingTheBridgeStopsPooling) {
  bridge->SetEnabled(false);
  // Enabling the bridge again does not bring pooling back: templates loaded after this still get
  // no pool.
  bridge->SetEnabled(true);
  LoadPopups();
  EXPECT_FALSE(pools->HasPool("UIPopup"));
}

TEST_F(PoolTest, TheMusicFaderStopsTheMusicAndWaitsItsFadeTheVideoFaderNeither) {
  int musicStops = 0;
  DisposableList subs;
  SoundEvents::OnMusicStop().Subscribe([&](Unit) { ++musicStops; }).AddTo(subs);
  auto fader = pools->GetResourceFaderCanvas();
  // No tick has run yet, so the music stops within the call itself and does not wait for the
  // canvas.
  EXPECT_EQ(musicStops, 1);
  int frames = 0;
  while (!fader.IsDone() && frames < 100) {
    runtime->Tick(0.1);
    ++frames;
  }
  ASSERT_TRUE(fader.IsDone());
  EXPECT_FLOAT_EQ(fader.Result()->FadeInDuration(), 0.5f);
  // 1 + 0.6 / 0.1 = 7 frames. It is a lower bound, since rounding in the summed steps may cost one
  // frame more.
  EXPECT_GE(frames, 7);  // one frame to load, then 0.6 s at 0.1 s a frame

  auto video = pools->GetResourceFaderVideoCanvas();
  // Two ticks advance the clock by 0.2 s, far short of the 2.0 s fade, so being done by then shows
  // that the fade is not waited for.
  runtime->Tick(0.1);
  runtime->Tick(0.1);
  ASSERT_TRUE(video.IsDone());
  EXPECT_FLOAT_EQ(video.Result()->FadeInDuration(), 2.0f);
  EXPECT_EQ(musicStops, 1);
}

}  // namespace
