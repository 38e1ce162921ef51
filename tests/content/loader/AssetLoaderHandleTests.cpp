/*
 * Runs the asset loader on a live Runtime and ContentSystem over the fixture assets, and checks
 * its events, log lines and the content system's load counts. The fixture turns four static events
 * into one list of strings, so a test can compare a whole sequence in order. Loader builds the
 * input, and LoadAll queues it and ticks the runtime until the load is done. The tests then look
 * assets up by name through the static Get.
 */
#include "content/loader/AssetLoaderHandle.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Content;
using Halfday::AssetLoaderData;
using Halfday::AssetLoaderHandle;

namespace {

// Loader("A", {"A"}) gives the name "ALoader", the key "A" and one label "A" that is marked for
// the pool.
AssetLoaderData Loader(std::string key, std::vector<std::string> labels) {
  AssetLoaderData data;
  data.Name = key + "Loader";
  data.Key = key;
  for (auto& l : labels) data.LabelToPoolDatas.push_back({l, true, Halfday::LabelToPoolData::ObjectType::GameObject});
  return data;
}

struct AssetLoaderTest : ::testing::Test {
  TestSupport::LogCapture log;
  std::vector<std::string> events;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<ContentSystem> content;
  Ref<AssetLoaderHandle> loader;
  DisposableList subscriptions;

  void SetUp() override {
    RuntimeOptions options;
    options.Application.AssetsDir = std::filesystem::path(HALFDAY_TEST_FIXTURES_DIR) / "loader" / "assets";
    // The process id keeps test processes that run side by side out of each other's data folder.
    options.Application.DataDir = std::filesystem::temp_directory_path() / ("halfday-loader-" + std::to_string(::getpid()));
    runtime = std::make_unique<Runtime>(options);
    content = std::make_unique<ContentSystem>();
    auto init = content->Initialize();
    Tick(init);
    loader = AssetLoaderHandle::Instance();
    // The events are static and the handlers capture this, so the subscriptions are collected here
    // and must be cleared before the fixture goes away.
    AssetLoaderHandle::OnAssetLoderCompleted.Subscribe([this](const std::string& k) { events.push_back("completed " + k); })
        .AddTo(subscriptions);
    AssetLoaderHandle::OnGameObjectLoaded.Subscribe([this](const std::string& n) { events.push_back("object " + n); })
        .AddTo(subscriptions);
    AssetLoaderHandle::OnAllAssetLoaded.Subscribe([this](Unit) { events.push_back("all"); }).AddTo(subscriptions);
    AssetLoaderHandle::OnAssetRelease.Subscribe([this](const std::string& n) { events.push_back("release " + n); })
        .AddTo(subscriptions);
  }
  void TearDown() override {
    // Cleared first, so that nothing raised during shutdown is added to the list.
    subscriptions.Clear();
    loader.reset();
    runtime->Shutdown();
    content.reset();
    // The path comes from the runtime, so the folder has to be removed before the runtime is
    // reset.
    std::filesystem::remove_all(runtime->App().DataPath());
    runtime.reset();
  }
  template <typename T>
  void Tick(const T& pending) {
    // Bounded at 50 frames: an operation that never finishes fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 50 && !pending.IsDone(); ++i) runtime->Tick();
    ASSERT_TRUE(pending.IsDone());
  }
  void LoadAll(std::vector<AssetLoaderData> data) {
    loader->AddPreloadData(data);
    auto t = loader->Load();
    Tick(t);
    // Result throws when the load failed, so a broken load stops the test here and not at a later,
    // less clear check.
    t.Result();
  }
};

TEST_F(AssetLoaderTest, LoadPublishesPerObjectPerKeyThenAllAndKeepsTheFirstOfAName) {
  LoadAll({Loader("A", {"A"}), Loader("B", {"B"})});
  // Both loaders bring an asset named Panel and it is announced for each of them. Table is a data
  // asset and raises no object event, though Get finds it below.
  EXPECT_EQ(events, (std::vector<std::string>{"object Panel", "completed A", "object Panel", "completed B", "all"}));
  EXPECT_EQ(loader->PreloadCount(), 0u);
  EXPECT_TRUE(loader->IsLoaded("A"));
  EXPECT_TRUE(AssetLoaderHandle::Get<TemplateAsset>("Panel"));
  EXPECT_TRUE(AssetLoaderHandle::Get<DataAsset>("Table"));
  EXPECT_FALSE(AssetLoaderHandle::Get<TemplateAsset>("Table"));  // another type gives nothing
}

TEST_F(AssetLoaderTest, AnAlreadyLoadedKeyIsNotLoadedAgainButStillCompletes) {
  LoadAll({Loader("A", {"A"})});
  events.clear();
  log.Clear();
  LoadAll({Loader("A", {"A"})});
  // No "object Panel" this time: the key is skipped with a warning, yet its completion and the
  // final event are still raised for listeners that wait on them.
  EXPECT_EQ(events, (std::vector<std::string>{"completed A", "all"}));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "loaderData is A contain in LoaderDataCollection"));
  EXPECT_EQ(content->LoadCount("Shared/Panel"), 1);
}

TEST_F(AssetLoaderTest, RemoveLoaderReleasesExactlyTheLoadsOfItsKey) {
  // "Panel" is stored by A (Shared/Panel); C loads another asset named Panel (Other/Panel).
  LoadAll({Loader("A", {"A"}), Loader("C", {"C"}), Loader("H", {"Heroes"})});
  auto stored = AssetLoaderHandle::Get<TemplateAsset>("Panel");
  events.clear();

  loader->RemoveLoader("C");
  EXPECT_TRUE(events.empty());  // C stored nothing under its own name
  EXPECT_EQ(AssetLoaderHandle::Get<TemplateAsset>("Panel"), stored);
  // The load made for C is let go although the name Panel belongs to A, so releasing goes by the
  // loads of a key and not by the stored names.
  EXPECT_EQ(content->LoadCount("Other/Panel"), 0);
  EXPECT_EQ(content->LoadCount("Shared/Panel"), 1);

  // Hero is listed after HeroIcon, whose key also contains "Hero": both are still released.
  loader->RemoveLoader("H");
  EXPECT_EQ(events, (std::vector<std::string>{"release HeroIcon", "release Hero"}));
  EXPECT_FALSE(AssetLoaderHandle::Get<TemplateAsset>("Hero"));
  EXPECT_EQ(content->LoadCount("Menu/Hero"), 0);

  events.clear();
  loader->ReleaseAll();
  // H is already gone, so only the two assets stored by A are left to announce.
  EXPECT_EQ(events, (std::vector<std::string>{"release Panel", "release Table"}));
  EXPECT_EQ(content->LoadCount("Shared/Panel"), 0);
  loader->RemoveLoader("A");  // not loaded any more: nothing happens
}

TEST_F(AssetLoaderTest, AFailureKeepsEarlierLoaderDataAndLetsGoOfThePartialLoads) {
  loader->AddPreloadData({Loader("A", {"A"}), Loader("Bad", {"Bad"})});
  auto t = loader->Load();
  Tick(t);
  EXPECT_THROW(t.Result(), ContentException);
  EXPECT_TRUE(loader->IsLoaded("A"));
  EXPECT_FALSE(loader->IsLoaded("Bad"));
  EXPECT_EQ(events, (std::vector<std::string>{"object Panel", "completed A"}));  // no "all"
  // Both entries stay queued after a failure, even A, which did load; a complete success empties
  // the queue.
  EXPECT_EQ(loader->PreloadCount(), 2u);
  // A few frames pass before the counts are read, so loads that are let go only after the failure
  // is reported are covered too.
  runtime->TickFrames(3);
  EXPECT_EQ(content->LoadCount("Bad/Ok"), 0);
  EXPECT_FALSE(AssetLoaderHandle::Get<TemplateAsset>("Ok"));
}

TEST_F(AssetLoaderTest, EdgeCasesOfTheEmptyLoadGetAndTheKeyQueue) {
  auto t = loader->Load();
  // Done without a single tick: with nothing queued, Load finishes at once and raises only the
  // final event.
  EXPECT_TRUE(t.IsDone());
  EXPECT_EQ(events, (std::vector<std::string>{"all"}));

  EXPECT_FALSE(AssetLoaderHandle::Get<TemplateAsset>("Nothing"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Get key Nothingcontain False"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Key Nothing is not conain in opObjectLoaded"));

  loader->AddPreloadData(Loader("A", {"A"}));
  loader->AddPreloadData(Loader("A", {"A"}));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "loaderData is contain in preloaderData"));
  EXPECT_EQ(loader->PreloadCount(), 1u);
  loader->ReleaseAll();
  EXPECT_EQ(loader->PreloadCount(), 0u);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "to remove loaderdata count : 0 "));

  loader->StartLoadAssetQueue();
  // The second copy of the key is dropped with a warning, so one asset is loaded and progress is
  // reported once, as 1.0.
  loader->AddLoadKeyQueue({"Menu/Hero", "Menu/Hero"});
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Key Menu/Hero has add in KeyToLoadAssets."));
  std::vector<float> progress;
  loader->SetOnProgress([&](float p) { progress.push_back(p); });
  bool called = false;
  auto q = loader->StartLoadAssetFromQueue([&] { called = true; });
  Tick(q);
  EXPECT_TRUE(called);
  EXPECT_EQ(progress, (std::vector<float>{1.0f}));
  bool loaded = false;
  // An asset loaded through the queue is found under the full key it was queued with, not under
  // its short name as with labels.
  EXPECT_TRUE(AssetLoaderHandle::TryGet<TemplateAsset>("Menu/Hero", loaded));
  EXPECT_TRUE(loaded);
  // Running the queue also closed it, so adding another key without a new StartLoadAssetQueue is
  // an error.
  loader->AddLoadKeyQueue({"Menu/Hero"});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "You must use method StartLoadAssetQueue Before add loderQueue"));
}

}  // namespace
