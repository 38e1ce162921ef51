// The content-bundle manager and the patch screen over a real content system: the patch texts
// of a remote bundle fetched from a test server on 127.0.0.1 and stalled part-way, an empty
// patch, a failed initialisation, the cached loads and the screen's handlers.
#include "content/bundles/AddressableManager.h"
#include "content/bundles/BundleComponents.h"
#include "content/bundles/PatchDownloadLayer.h"
#include "engine/content/HttpBundleFetcher.h"
#include "engine/content/Sha256.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIComponents.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/http/TestHttpServer.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace Engine;
using namespace Engine::Content;
using Halfday::AddressableManager;
using Halfday::PatchDownloadLayer;
using TestSupport::HttpFault;

namespace {

// Drives the bundle manager and the patch screen from a catalog on disk through a download to the
// texts a player sees. A test first writes the catalog, or leaves it out to force a failure, then
// starts the content system and ticks the runtime until the manager reports completion. Update
// texts and completions are recorded by the fixture's own handlers next to the screen's, so both
// sides can be compared. The test server can stall or refuse the bundle, which holds a download at
// a known point.
TestSupport::HttpFault Fault(const std::function<void(TestSupport::HttpFault&)>& set) {
  TestSupport::HttpFault fault;
  set(fault);
  return fault;
}

// The same unit as the screen's "MB": 13 of these are shown as 13.00 MB.
constexpr long long kMiB = 1024 * 1024;

// Publishing comes before Start, because the content system gets its catalog path there and the
// catalog needs the server's address, the bundle's size and its hash.
class BundleManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders; what
    // an earlier run left under the same name is removed first.
    root = fs::temp_directory_path() / ("halfday-bundle-manager-" + std::to_string(TestSupport::ThisProcessId()));
    fs::remove_all(root);
    fs::create_directories(root / "served");
    fs::create_directories(root / "templates");
    // This template lies directly under the assets folder and not in a bundle, so it loads without
    // the server.
    std::ofstream(root / "templates" / "Local.json") << R"({"objects": [{"name": "Local"}]})";
    RuntimeOptions options;
    options.Application.DataDir = root / "data";
    options.Application.AssetsDir = root;
    runtime = std::make_unique<Runtime>(options);
    server = std::make_unique<TestSupport::TestHttpServer>(root / "served");
    http = std::make_unique<HttpClient>();
  }
  void TearDown() override {
    // The order matters: the runtime shuts down while the content system still exists, and the
    // content system goes before the HTTP client its fetcher was made from. The folder is removed
    // last, when nothing uses its files.
    manager.reset();
    runtime->Shutdown();
    content.reset();
    http.reset();
    server.reset();
    runtime.reset();
    fs::remove_all(root);
  }

  // A stored (uncompressed) bundle of about `size` bytes under the label "Patch".
  void PublishPatch(long long size) {
    const fs::path zipFile = root / "served" / "patch.zip";
    int error = 0;
    zip_t* z = zip_open(zipFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    // The bytes live in a member because libzip does not copy a source buffer; it reads it when
    // the archive is closed. The small template's string is local, but the archive is closed
    // before it goes out of scope.
    filler.assign(static_cast<std::size_t>(size), '\0');
    // Varied bytes instead of one repeated value, so data put in the wrong place would change the
    // hash.
    for (std::size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<char>(i * 2654435761u >> 13);
    const std::string thing = R"({"objects": [{"name": "Thing"}]})";
    zip_int64_t a = zip_file_add(z, "filler.bin", zip_source_buffer(z, filler.data(), filler.size(), 0), 0);
    zip_int64_t b = zip_file_add(z, "templates/Thing.json", zip_source_buffer(z, thing.data(), thing.size(), 0), 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Stored without compression, the archive is as large as the filler plus a little overhead, so
    // a test can choose the size that the screen will show.
    zip_set_file_compression(z, static_cast<zip_uint64_t>(a), ZIP_CM_STORE, 0);
    // Closing is what writes the file, so its size and hash are taken after this.
    ASSERT_EQ(zip_close(z), 0);
    bundleSize = static_cast<long long>(fs::file_size(zipFile));
    WriteCatalog({{{"name", "patch"},
                   {"url", server->Url("patch.zip")},
                   {"size", bundleSize},
                   {"sha256", *Sha256::OfFile(zipFile)}}},
                 {{{"key", "Patch/Thing"},
                   {"type", "template"},
                   {"path", "templates/Thing.json"},
                   {"bundle", "patch"},
                   {"labels", {"Patch"}}}});
  }
  void WriteCatalog(nlohmann::json bundles, nlohmann::json entries) {
    // The local entry is added to each catalog, even an empty one. Its label is "Here", so a
    // request for "Patch" does not find it.
    entries.push_back({{"key", "Local"}, {"type", "template"}, {"path", "templates/Local.json"}, {"labels", {"Here"}}});
    std::ofstream(root / "catalog.json") << nlohmann::json{{"bundles", bundles}, {"entries", entries}}.dump();
  }
  // The content system, the manager (label "Patch") and the screen with its parts.
  void Start() {
    ContentOptions options;
    options.CatalogFile = root / "catalog.json";
    options.Fetcher = MakeHttpBundleFetcher(*http);
    content = std::make_unique<ContentSystem>(options);
    auto holder = GameObject::Create("Addressables");
    // The holder is inactive while the manager is added, so the label is set before activation
    // lets the component start.
    holder->SetActive(false);
    manager = holder->AddComponent<AddressableManager>();
    manager->label = "Patch";
    holder->SetActive(true);
    auto screenObject = GameObject::Create("PatchScreen");
    tab = GameObject::Create("Tab", screenObject);
    panel = GameObject::Create("Panel", screenObject);
    panel->SetActive(false);
    screen = screenObject->AddComponent<PatchDownloadLayer>();
    screen->m_TabToLoad = tab;
    screen->m_DescriptionPanel = panel;
    screen->m_SliderDownloadBar = GameObject::Create("Bar", panel)->AddComponent<Slider>();
    screen->m_PercentText = GameObject::Create("Percent", panel)->AddComponent<Text>();
    screen->m_StatusDownloadText = GameObject::Create("Status", panel)->AddComponent<Text>();
    // The fraction is recorded in thousandsths as a whole number, so 1 reads "@ 1000" and 0 reads
    // "@ 0", and a text and its fraction can be compared as one string.
    manager->OnFileSizeDownloadUpdate.Add([this](const std::string& text, float f) {
      updates.push_back(text + " @ " + std::to_string(static_cast<int>(f * 1000)));
    });
    manager->OnLoadCompleted.Add([this](bool ok) { completions.push_back(ok); });
    screen->OnPatchLoadCompleted.Add([this] { ++patchCompleted; });
    screen->SetCallback();
    screen->SetCallback();  // attached once
    // Two ways to finish: the manager is ready, or more than 10 frames have passed and the content
    // system is still not initialised. The second lets the test without a catalog go on instead of
    // running into the time limit.
    ASSERT_TRUE(TestSupport::WaitUntil([&] {
      runtime->Tick();
      return manager->Initialized() || (!content->IsInitialized() && runtime->Time().FrameCount > 10);
    }));
  }
  // The condition is tested before each tick, so no frame runs once it holds, and a condition
  // already true costs none. The result is false if 60 seconds pass first.
  bool TickUntil(const std::function<bool()>& done) {
    return TestSupport::WaitUntil(
        [&] {
          if (done()) return true;
          runtime->Tick();
          return false;
        },
        std::chrono::seconds(60));
  }
  std::string PercentText() const { return screen->m_PercentText->GetText(); }
  std::string StatusText() const { return screen->m_StatusDownloadText->GetText(); }

  fs::path root;
  TestSupport::LogCapture log;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<TestSupport::TestHttpServer> server;
  std::unique_ptr<HttpClient> http;
  std::unique_ptr<ContentSystem> content;
  Ref<AddressableManager> manager;
  Ref<PatchDownloadLayer> screen;
  Ref<GameObject> tab, panel;
  std::string filler;
  long long bundleSize = 0;
  std::vector<std::string> updates;
  std::vector<bool> completions;
  int patchCompleted = 0;
};

TEST_F(BundleManagerTest, AStalledPatchShowsItsMegabytesAndEndsLoadedOnceReleased) {
  PublishPatch(20 * kMiB);
  // Two decimals round to the nearest 0.01 MB, about 10486 bytes, so an overhead below 5120 bytes
  // still rounds down to 20.00.
  ASSERT_LT(bundleSize - 20 * kMiB, 5 * 1024);  // shown as 20.00 MB
  // The server stops after 13 of 20 MB, which holds the screen at 13 / 20 = 65% for as long as the
  // checks need.
  server->AddFault("/patch.zip", Fault([](HttpFault& f) { f.stallAfterBytes = 13 * kMiB; }));
  Start();
  screen->LoadPatchStart();
  EXPECT_FALSE(tab->ActiveSelf());
  EXPECT_TRUE(panel->ActiveSelf());
  ASSERT_TRUE(TickUntil([&] { return StatusText() == "13.00 MB. / 20.00 MB."; })) << StatusText();
  EXPECT_EQ(PercentText(), "Now Loading... 65%");
  // The tolerance covers the archive's overhead, which makes the total slightly more than 20 MB
  // and the fraction slightly less than 0.65.
  EXPECT_NEAR(screen->m_SliderDownloadBar->Value(), 0.65f, 0.001f);
  EXPECT_TRUE(screen->m_SliderDownloadBar->Owner().ActiveSelf());

  server->ReleaseStalls();
  ASSERT_TRUE(TickUntil([&] { return !completions.empty(); }));
  // The number of progress updates depends on how the data arrives, so just the last three are
  // compared.
  const std::vector<std::string> tail(updates.end() - 3, updates.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Resource Checking... @ 1000", "Patch Loaded @ 1000",
                                            "Load Patch Completed @ 1000"}));
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_EQ(patchCompleted, 1);  // the handlers were attached once
  // A fraction of exactly 1 hides the panel and its bar and texts.
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_FALSE(screen->m_SliderDownloadBar->Owner().ActiveSelf());
}

TEST_F(BundleManagerTest, APatchWithNothingToDownloadCompletesAtOnce) {
  WriteCatalog(nlohmann::json::array(), nlohmann::json::array());
  Start();
  screen->LoadPatchStart();
  ASSERT_TRUE(TickUntil([&] { return !completions.empty(); }));
  // With no bundle to fetch there is no "Patch Loaded" between the check and the end, but the
  // completion is still reported.
  EXPECT_EQ(updates, (std::vector<std::string>{"Resource Checking... @ 1000", "Load Patch Completed @ 1000"}));
  EXPECT_EQ(patchCompleted, 1);
  EXPECT_FALSE(screen->m_PercentText->Owner().ActiveSelf());
}

TEST_F(BundleManagerTest, AFailedInitialisationOrDownloadReportsTheFailure) {
  // No catalog: the content system does not initialise.
  Start();
  ASSERT_FALSE(manager->Initialized());
  screen->LoadPatchStart();
  ASSERT_TRUE(TickUntil([&] { return !completions.empty(); }));
  // The failure is the sole update: without an initialised content system the resource check is
  // not reached.
  EXPECT_EQ(updates, std::vector<std::string>{"Load Patch Failed @ 0"});
  EXPECT_EQ(completions, std::vector<bool>{false});
  EXPECT_EQ(patchCompleted, 0);
  // The screen shows the panel with the status, the bar at 0 and 0%.
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_EQ(StatusText(), "Load Patch Failed");
  EXPECT_EQ(PercentText(), "Now Loading... 0%");
}

TEST_F(BundleManagerTest, AFailedDownloadSaysSoTwice) {
  PublishPatch(kMiB);
  server->AddFault("/patch.zip", Fault([](HttpFault& f) { f.status = 404; }), -1);
  Start();
  screen->LoadPatchStart();
  ASSERT_TRUE(TickUntil([&] { return !completions.empty(); }));
  // The download reports its own failure and the load as a whole then reports another, both with
  // fraction 0; the screen keeps the later text.
  const std::vector<std::string> tail(updates.end() - 3, updates.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Resource Checking... @ 1000", "Patch Load Failed @ 0",
                                            "Load Patch Failed @ 0"}));
  EXPECT_EQ(completions, std::vector<bool>{false});
  EXPECT_EQ(StatusText(), "Load Patch Failed");
}

TEST_F(BundleManagerTest, ADestroyedScreenHearsNothingMore) {
  WriteCatalog(nlohmann::json::array(), nlohmann::json::array());
  Start();
  // The tick lets the destruction take effect before the handlers are counted.
  GameObject::Destroy(screen->OwnerRef());
  runtime->Tick();
  EXPECT_EQ(manager->OnFileSizeDownloadUpdate.Count(), 1u);  // the test's own
  EXPECT_EQ(manager->OnLoadCompleted.Count(), 1u);
  // Started on the manager itself, since the screen that would normally do it is gone. The
  // fixture's handler still hears the end, while the screen's completion event stays silent.
  manager->LoadingAssetFromCloud();
  ASSERT_TRUE(TickUntil([&] { return !completions.empty(); }));
  EXPECT_EQ(patchCompleted, 0);
}

TEST_F(BundleManagerTest, LoadObjectIsCachedByNameUntilTheCacheIsCleared) {
  WriteCatalog(nlohmann::json::array(), nlohmann::json::array());
  Start();
  auto first = AddressableManager::LoadObject("Local");
  ASSERT_TRUE(TickUntil([&] { return first.IsDone(); }));
  // The load count tells a cached answer from a second load: it stays at 1 after the second
  // request, falls to 0 when the cache is cleared and returns to 1 with the third.
  EXPECT_EQ(content->LoadCount("Local"), 1);
  auto second = AddressableManager::LoadObject("Local");
  ASSERT_TRUE(second.IsDone());  // from the cache, without a load
  auto firstAsset = first.Result();
  EXPECT_EQ(firstAsset, second.Result());
  EXPECT_EQ(content->LoadCount("Local"), 1);

  manager->ClearAllAssets();
  EXPECT_EQ(content->LoadCount("Local"), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "ClearAsset name "));
  auto third = AddressableManager::LoadObject("Local");
  ASSERT_TRUE(TickUntil([&] { return third.IsDone(); }));
  EXPECT_EQ(content->LoadCount("Local"), 1);

  auto missing = AddressableManager::LoadObject("Nowhere");
  // A failed load also counts as done; the failure comes out as an exception when the result is
  // asked for.
  ASSERT_TRUE(TickUntil([&] { return missing.IsDone(); }));
  EXPECT_THROW(missing.Result(), ContentException);
}

TEST_F(BundleManagerTest, ASceneIsKeptOnlyWhenItLoaded) {
  WriteCatalog(nlohmann::json::array(), nlohmann::json::array());
  Start();
  int called = 0;
  auto load = manager->RequestLoadScene("NoSuchScene", [&] { ++called; });
  ASSERT_TRUE(TickUntil([&] { return load.IsDone(); }));
  // The callback runs although the scene did not load, so a caller must look at the current scene
  // to learn whether it worked.
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(manager->CurrentSceneLoaded().IsValid());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchScene"));
}

TEST_F(BundleManagerTest, MegabyteTextsUseTwoDecimals) {
  EXPECT_EQ(AddressableManager::SizeText(13631488, 104857600), "13.00 MB. / 100.00 MB.");
  EXPECT_EQ(AddressableManager::SizeText(0, 1536 * 1024), "0.00 MB. / 1.50 MB.");
  EXPECT_DOUBLE_EQ(AddressableManager::ConvertBytesToMegabytes(13631488), 13.0);
}

// The patch screen's scene as the assets ship it: the tab's button attaches the screen and
// starts the patch, whose end hides the panel; Play then shows the status line.
TEST_F(BundleManagerTest, TheShippedPatchSceneDownloadsFromItsButton) {
  fs::create_directories(root / "scenes");
  // The runtime's assets folder is the temporary root, so the scene file has to be copied there
  // before it can be loaded by name.
  fs::copy_file(fs::path(HALFDAY_TEST_ASSETS_DIR) / "scenes" / "PatchDownload.json", root / "scenes" / "PatchDownload.json");
  PublishPatch(2 * kMiB);
  // The component types are registered before the scene is loaded, because its data refers to
  // them.
  RegisterUIComponents();
  Halfday::RegisterBundleComponents();
  ContentOptions options;
  options.CatalogFile = root / "catalog.json";
  options.Fetcher = MakeHttpBundleFetcher(*http);
  content = std::make_unique<ContentSystem>(options);
  ASSERT_TRUE(LoadSceneFromAssets("PatchDownload", LoadSceneMode::Single).IsValid());
  // Start is not used here: the manager, its label and the screen come from the scene, and just
  // the recording handlers are added.
  manager = runtime->Scenes().FindFirst<AddressableManager>();
  screen = runtime->Scenes().FindFirst<PatchDownloadLayer>();
  ASSERT_TRUE(manager && screen);
  EXPECT_EQ(manager->label, "Patch");
  manager->OnLoadCompleted.Add([this](bool ok) { completions.push_back(ok); });
  screen->OnPatchLoadCompleted.Add([this] { ++patchCompleted; });
  ASSERT_TRUE(TickUntil([&] { return manager->Initialized(); }));

  Ref<Button> download, play;
  runtime->Scenes().ForEachActiveObject([&](GameObject& o) {
    if (o.Name() == "Download") download = o.GetComponent<Button>();
    if (o.Name() == "Play") play = o.GetComponent<Button>();
    return true;
  });
  ASSERT_TRUE(download && play);
  // The test never calls SetCallback itself, so the completion counted below shows that the button
  // attached the screen as well as starting the patch.
  download->onClick.Invoke();
  EXPECT_FALSE(screen->m_TabToLoad->ActiveSelf());
  ASSERT_TRUE(TickUntil([&] { return !completions.empty(); }));
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_EQ(patchCompleted, 1);
  EXPECT_FALSE(screen->m_DescriptionPanel->ActiveSelf());
  play->onClick.Invoke();
  EXPECT_EQ(StatusText(), "Load Resources Environment...");
  // The finished patch had hidden the panel's texts, so Play must show the status line again as
  // well as change it.
  EXPECT_TRUE(screen->m_StatusDownloadText->Owner().ActiveSelf());
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
