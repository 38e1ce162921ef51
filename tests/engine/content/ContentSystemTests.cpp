/*
 * Drives the content system through a real runtime against fixture assets. Loads return operations
 * that advance as the runtime ticks, so tests start one, tick until it is done, then read its
 * status and result. Loads are counted by key, and releasing the last one unloads the asset. Init
 * has to succeed before a test loads anything.
 */
#include "engine/content/ContentSystem.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace Engine;
using namespace Engine::Content;

namespace {

std::filesystem::path FixtureAssets() {
  return std::filesystem::path(HALFDAY_TEST_FIXTURES_DIR) / "content" / "assets";
}

struct ContentTest : ::testing::Test {
  // Named after the process id, so test processes running at once do not share or delete each
  // other's data.
  std::filesystem::path data = std::filesystem::temp_directory_path() / ("halfday-content-" + std::to_string(::getpid()));
  TestSupport::LogCapture log;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<ContentSystem> content;

  void SetUp() override {
    RuntimeOptions options;
    options.Application.AssetsDir = FixtureAssets();
    options.Application.DataDir = data;
    runtime = std::make_unique<Runtime>(options);
    content = std::make_unique<ContentSystem>();
  }
  // The content system is not handed a runtime, yet it works with the one made here, so it is
  // built after it and destroyed before it.
  void TearDown() override {
    content.reset();
    runtime.reset();
    std::filesystem::remove_all(data);
  }
  // Gives up after maxFrames, so an operation that never finishes fails the status check that
  // follows and does not hang the test.
  template <typename T>
  void TickUntilDone(const Operation<T>& op, int maxFrames = 20) {
    for (int i = 0; i < maxFrames && !op.IsDone(); ++i) runtime->Tick();
  }
  void Init() {
    auto op = content->Initialize();
    TickUntilDone(op);
    ASSERT_EQ(op.Status(), OperationStatus::Succeeded) << op.Error();
  }
};

TEST_F(ContentTest, LoadsCompleteAfterTheLatencyWithProgressEachFrame) {
  content->SetLoadLatencyFrames(4);
  Init();
  auto op = content->LoadAsset("Menus/UIMainMenu");
  std::vector<float> seen;
  int completions = 0;
  op.AddCompleted([&](auto) { ++completions; });
  // Progress is read before each tick: with a latency of 4 that gives 0, 1/4, 2/4 and 3/4, and the
  // fourth tick completes the load. The limit of 6 leaves room for a late finish to show up as
  // extra values.
  for (int i = 0; i < 6 && !op.IsDone(); ++i) {
    seen.push_back(op.PercentComplete());
    runtime->Tick();
  }
  EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(op.Status(), OperationStatus::Succeeded);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(op.PercentComplete(), 1.0f);
}

TEST_F(ContentTest, LoadsAreCountedAndTheLastReleaseUnloads) {
  Init();
  auto first = content->LoadAsset("Menus/UIMainMenu");
  auto second = content->LoadAsset("Menus/UIMainMenu");
  TickUntilDone(second);
  ASSERT_TRUE(first.Result() && second.Result());
  // Both loads give the same asset object; only the count tells them apart.
  EXPECT_EQ(*first.Result(), *second.Result());
  auto templ = std::dynamic_pointer_cast<TemplateAsset>(*first.Result());
  ASSERT_TRUE(templ);
  EXPECT_EQ(templ->Name(), "UIMainMenu");
  EXPECT_EQ(templ->Root()->Children().size(), 1u);
  EXPECT_EQ(content->LoadCount("Menus/UIMainMenu"), 2);
  first.Release();
  EXPECT_FALSE(first.IsValid());
  EXPECT_EQ(content->LoadCount("Menus/UIMainMenu"), 1);
  Ref<GameObject> root = templ->Root();
  // This pointer would keep the template alive by itself, so it goes before the last release. The
  // operations are emptied below for the same reason, before Alive is asked.
  templ.reset();
  second.Release();
  second.Release();  // a second release of the same load does nothing more
  EXPECT_EQ(content->LoadCount("Menus/UIMainMenu"), 0);
  first = {};
  second = {};
  EXPECT_FALSE(Alive(root));  // the template was torn down with its last load
}

TEST_F(ContentTest, LocationsByLabelAreAUnionAndDataAssetsCarryTheirDocument) {
  Init();
  auto locations = content->LoadResourceLocations({"MainMenu", "UI"});
  TickUntilDone(locations);
  ASSERT_TRUE(locations.Result());
  std::vector<std::string> keys;
  for (auto& l : *locations.Result()) keys.push_back(l.PrimaryKey);
  // "MainMenu" is both a label and the key of the scene.
  EXPECT_EQ(keys, (std::vector<std::string>{"Menus/UIMainMenu", "Menus/UIPopup", "Data/Table", "MainMenu"}));
  // Index 2 is Data/Table in the order checked above, so this loads by location, not by key.
  auto table = content->LoadAsset(locations.Result()->at(2));
  TickUntilDone(table);
  auto asset = std::dynamic_pointer_cast<DataAsset>(*table.Result());
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->Data()["rows"].size(), 3u);
}

TEST_F(ContentTest, FailuresAreReportedByStatusOrByTheAwaitAndInjectedThrowsReachTheCaller) {
  Init();
  // "Missing" is in the catalog but its file is not there, so the error names the file.
  // "NoSuchKey" has no entry at all and is reported in the log by its key.
  auto missing = content->LoadAsset("Missing");
  auto unknown = content->LoadAsset("NoSuchKey");
  TickUntilDone(missing);
  EXPECT_EQ(missing.Status(), OperationStatus::Failed);
  EXPECT_NE(missing.Error().find("Missing.json"), std::string::npos);
  EXPECT_EQ(unknown.Status(), OperationStatus::Failed);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no asset with the key 'NoSuchKey'"));

  std::string awaited;
  // The coroutine reaches its captures through the lambda object, so body has to outlive the task;
  // both stay in scope until the test ends.
  auto body = [&]() -> Task<void> {
    try {
      co_await content->LoadAsset("Missing");
    } catch (const ContentException& e) {
      awaited = e.what();
    }
  };
  auto t = body();
  TickUntilDone(missing);
  // The awaited load is a new one and needs frames of its own to fail and resume the body.
  runtime->TickFrames(2);
  EXPECT_NE(awaited.find("Missing.json"), std::string::npos);

  content->InjectFailure("Menus/UIPopup", ContentSystem::Failure::Status);
  auto injected = content->LoadAsset("Menus/UIPopup");
  TickUntilDone(injected);
  EXPECT_EQ(injected.Status(), OperationStatus::Failed);
  // With Throw the call itself throws and there is no operation to look at; with Status the call
  // returns normally and the operation fails.
  content->InjectFailure("MainMenu", ContentSystem::Failure::Throw);
  EXPECT_THROW(content->LoadScene("MainMenu", LoadSceneMode::Additive), ContentException);
  // A failed load holds no count, even though its operation was not released.
  EXPECT_EQ(content->LoadCount("Menus/UIPopup"), 0);
}

TEST_F(ContentTest, ScenesLoadByKeyWithDeferredActivationAndUnloadOnRelease) {
  Init();
  auto before = runtime->Scenes().LoadedScenes().size();
  // The last argument defers activation: the load succeeds, but the scene stays invalid and out of
  // the loaded scenes until Activate is called.
  auto load = content->LoadScene("MainMenu", LoadSceneMode::Additive, false);
  TickUntilDone(load);
  ASSERT_EQ(load.Status(), OperationStatus::Succeeded);
  EXPECT_FALSE(load.Result()->Scene().IsValid());
  EXPECT_EQ(runtime->Scenes().LoadedScenes().size(), before);
  EXPECT_EQ(load.Result()->Activate().Status(), OperationStatus::Succeeded);
  SceneHandle scene = load.Result()->Scene();
  ASSERT_TRUE(scene.IsValid());
  EXPECT_EQ(scene.Name(), "MainMenu");
  EXPECT_EQ(scene.Get()->RootObjects().size(), 2u);
  // Unloading also releases the load, so both the scene handle and the operation become invalid.
  EXPECT_EQ(content->UnloadScene(load).Status(), OperationStatus::Succeeded);
  EXPECT_FALSE(scene.IsValid());
  EXPECT_FALSE(load.IsValid());

  // A single load replaces the scenes already there, so a broken file or an asset of the wrong
  // type must be found out before anything is unloaded.
  auto broken = content->LoadScene("Broken", LoadSceneMode::Single);
  auto notAScene = content->LoadScene("Data/Table", LoadSceneMode::Single);
  TickUntilDone(notAScene);
  EXPECT_EQ(broken.Status(), OperationStatus::Failed);
  EXPECT_NE(broken.Error().find("unknown component type 'No.Such'"), std::string::npos);
  EXPECT_EQ(notAScene.Status(), OperationStatus::Failed);
  EXPECT_EQ(runtime->Scenes().LoadedScenes().size(), before);  // the failed single loads unloaded nothing
}

TEST_F(ContentTest, InstancesOfTemplatesAreTrackedAndReleased) {
  Init();
  auto op = content->Instantiate("Menus/UIPopup");
  TickUntilDone(op);
  ASSERT_EQ(op.Status(), OperationStatus::Succeeded);
  Ref<GameObject> instance = *op.Result();
  EXPECT_EQ(instance->Name(), "UIPopup(Clone)");
  EXPECT_EQ(content->LoadCount("Menus/UIPopup"), 1);
  // The first release ends the tracking and gives the load count back at once, so the second finds
  // nothing and returns false. Whether the object is gone is asked only after a tick.
  EXPECT_TRUE(content->ReleaseInstance(instance));
  EXPECT_FALSE(content->ReleaseInstance(instance));
  EXPECT_EQ(content->LoadCount("Menus/UIPopup"), 0);
  runtime->Tick();
  EXPECT_FALSE(Alive(instance));
}

TEST_F(ContentTest, CatalogUpdatesAreFoundAndApplied) {
  auto catalog = data / "catalog.json";
  std::filesystem::create_directories(data);
  std::filesystem::copy_file(FixtureAssets() / "content" / "catalog.json", catalog);
  // Reset first, because assigning straight away would build the new system while the old one
  // still exists.
  content.reset();
  ContentOptions options;
  options.CatalogFile = catalog;
  content = std::make_unique<ContentSystem>(options);
  Init();
  auto none = content->CheckForCatalogUpdates();
  EXPECT_TRUE(none.Result()->empty());
  // The temporary stream closes at the end of this statement, so the new text is on disk before
  // the next check. It overwrites the copy in the data folder, not the fixture.
  std::ofstream(catalog) << R"({"entries": [{"key": "Only", "type": "data", "path": "data/Table.json"}]})";
  auto some = content->CheckForCatalogUpdates();
  ASSERT_EQ(some.Result()->size(), 1u);
  auto update = content->UpdateCatalogs(*some.Result());
  TickUntilDone(update);
  EXPECT_EQ(update.Status(), OperationStatus::Succeeded);
  // The new catalog lists only "Only", so the old key is unknown and the load has failed before
  // any tick.
  auto gone = content->LoadAsset("Menus/UIPopup");
  EXPECT_EQ(gone.Status(), OperationStatus::Failed);
}

TEST_F(ContentTest, AnUnreadableCatalogFailsInitialisationWithTheReason) {
  content.reset();
  ContentOptions options;
  // Nothing creates this file, so initialisation must fail. Init is not used here, as it asserts
  // success.
  options.CatalogFile = data / "none.json";
  content = std::make_unique<ContentSystem>(options);
  auto op = content->Initialize();
  TickUntilDone(op);
  EXPECT_EQ(op.Status(), OperationStatus::Failed);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "none.json: cannot be read"));
  EXPECT_FALSE(content->IsInitialized());
}

}  // namespace
