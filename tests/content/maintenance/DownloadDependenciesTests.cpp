/*
 * Drives DownloadDependencies against a small zip bundle on a local HTTP server, with a catalog
 * that lists the bundle and a panel that shows the progress. The fixture writes these files,
 * brings up the runtime, server, content system and component in the order they need each other,
 * and counts the complete and failed events. Apart from the test of Init itself, the fixture's
 * tests first call Initialise, then start UpdateCatalogs and tick until a count or the panel
 * changes. The progress text is checked separately, without the fixture.
 */
#include "content/maintenance/AddressableEvents.h"
#include "content/maintenance/DownloadDependencies.h"
#include "content/maintenance/UILoadDependencies.h"
#include "engine/content/BuiltinResources.h"
#include "engine/content/HttpBundleFetcher.h"
#include "engine/content/Sha256.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/http/TestHttpServer.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fmt/format.h>

#include <fstream>

using namespace Engine;
using namespace Engine::Content;
using namespace Halfday;

namespace {

TEST(FormatDownloadProgress, SizesInMebibytesPercentAndTheWaitText) {
  struct Case {
    long long downloaded, total;
    float percent;
    const char* text;
    float value;
  };
  const long long MiB = 1 << 20;
  // Sizes and percent are cut, not rounded: 1.5 MiB shows as 1 MB and 0.499 as 49%. The bar value
  // comes from the bytes instead, so the same row gives 1.5 / 3 = 0.5. A total of zero or less, or
  // a finished download, gives the wait text and a full bar.
  const Case cases[] = {
      {512 * MiB, 2048 * MiB, 0.25f, "512 MB. / 2048 MB. : 25% ", 0.25f},
      {MiB + MiB / 2, 3 * MiB, 0.499f, "1 MB. / 3 MB. : 49% ", 0.5f},
      {0, 0, 0.0f, "Please wait...", 1.0f},
      {10, -1, 0.0f, "Please wait...", 1.0f},
      {3 * MiB, 3 * MiB, 1.0f, "Please wait...", 1.0f},
  };
  for (const Case& c : cases) {
    auto view = FormatDownloadProgress(c.downloaded, c.total, c.percent);
    EXPECT_EQ(view.Text, c.text);
    EXPECT_FLOAT_EQ(view.Value, c.value);
  }
}

struct MaintenanceTest : ::testing::Test {
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("halfday-maint-" + std::to_string(::getpid()));
  TestSupport::LogCapture log;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<TestSupport::TestHttpServer> server;
  std::unique_ptr<HttpClient> http;
  std::unique_ptr<ContentSystem> content;
  std::unique_ptr<BuiltinResources> resources;
  Ref<DownloadDependencies> downloader;
  int completes = 0, failures = 0;
  DisposableList subscriptions;

  void SetUp() override {
    // The panel's JSON names its components by type, so they have to be registered before the
    // panel is built from it.
    ComponentRegistry::Global().Register<UILoadDependencies>();
    ComponentRegistry::Global().Register<Engine::Text>();
    ComponentRegistry::Global().Register<Engine::Slider>();
    std::filesystem::create_directories(root / "served");
    std::filesystem::create_directories(root / "resources");
    std::ofstream(root / "resources" / "UILoadDependencies.json")
        << R"({"objects": [{"name": "UILoadDependencies", "components": [{"type": "Halfday::UILoadDependencies",
               "fields": {"detailTxt": {"ref": "text"}, "slider": {"ref": "bar"}}}],
             "children": [{"id": "text", "name": "Detail", "components": [{"type": "Engine.Text"}]},
                          {"id": "bar", "name": "Bar", "components": [{"type": "Engine.Slider"}]}]}]})";
    int error = 0;
    zip_t* z = zip_open((root / "served" / "b.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // Static because zip_source_buffer does not copy the bytes: they must stay alive until
    // zip_close has written the archive.
    static const std::string bytes = R"({"rows": []})";
    zip_file_add(z, "data/Table.json", zip_source_buffer(z, bytes.data(), bytes.size(), 0), 0);
    // The archive reaches the disk only here, so its size and hash can be taken for the catalog
    // only after this call.
    zip_close(z);
    RuntimeOptions options;
    options.Application.DataDir = root / "data";
    options.Application.AssetsDir = root;
    runtime = std::make_unique<Runtime>(options);
    server = std::make_unique<TestSupport::TestHttpServer>(root / "served");
    http = std::make_unique<HttpClient>();
    // Written after the server has started, because the URL comes from it. Size and hash are
    // measured on the finished file, so they match whatever libzip wrote.
    nlohmann::json catalog = {
        {"bundles",
         {{{"name", "b"}, {"url", server->Url("b.zip")}, {"size", std::filesystem::file_size(root / "served" / "b.zip")},
           {"sha256", *Sha256::OfFile(root / "served" / "b.zip")}}}},
        {"entries", {{{"key", "Remote/Table"}, {"type", "data"}, {"path", "data/Table.json"}, {"bundle", "b"}}}}};
    std::ofstream(root / "catalog.json") << catalog.dump();
    ContentOptions contentOptions;
    contentOptions.CatalogFile = root / "catalog.json";
    contentOptions.Fetcher = MakeHttpBundleFetcher(*http);
    content = std::make_unique<ContentSystem>(contentOptions);
    resources = std::make_unique<BuiltinResources>();
    downloader = GameObject::Create("Starter")->AddComponent<DownloadDependencies>();
    AddressableEvents::OnDownloadDependenciesComplete.Subscribe([this](Unit) { ++completes; }).AddTo(subscriptions);
    AddressableEvents::OnDownloadDependenciesFailed.Subscribe([this](Unit) { ++failures; }).AddTo(subscriptions);
  }
  void TearDown() override {
    subscriptions.Clear();
    downloader.reset();
    // Torn down from the users to what they use: the content system before the HTTP client its
    // fetcher was made from, the client before the server, and the folder last.
    runtime->Shutdown();
    resources.reset();
    content.reset();
    http.reset();
    server.reset();
    runtime.reset();
    std::filesystem::remove_all(root);
  }
  // Each frame advances the game by 0.05 seconds, but the limit is 60 real seconds, since the
  // server answers in real time. The condition is evaluated once more after the wait, so it must
  // give the same answer when asked again.
  void TickUntil(const std::function<bool()>& done) {
    TestSupport::WaitUntil([&] {
      runtime->Tick(0.05);
      return done();
    }, std::chrono::seconds(60));
    ASSERT_TRUE(done());
  }
  void Initialise() {
    downloader->Init();
    TickUntil([&] { return completes > 0; });
    // Init raises the same complete event as a maintenance run; resetting the count lets the tests
    // count only their own runs.
    completes = 0;
  }
};

TEST_F(MaintenanceTest, InitAnnouncesTheContentSystemOnceAndAFailureNotAtAll) {
  downloader->Init();
  runtime->TickFrames(5);
  EXPECT_EQ(completes, 1);
  std::filesystem::remove(root / "catalog.json");
  downloader->Init();
  runtime->TickFrames(5);
  // Still 1: the second Init finds no catalog file, logs an error and announces no completion.
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The content system could not be initialised"));
}

TEST_F(MaintenanceTest, TheMaintenanceRoadClearsDownloadsAndAnnouncesWithItsPanel) {
  Initialise();
  downloader->UpdateCatalogs();  // no catalog changed: caches are still cleared and refilled
  TickUntil([&] { return completes + failures > 0; });
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(server->RequestCount("/b.zip"), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Download OK"));
  // One more frame, so that a panel that is closing has left the scene before it is looked for.
  runtime->Tick();
  EXPECT_EQ(runtime->Scenes().FindFirst<UILoadDependencies>(), nullptr);  // the panel closed

  // Again: the cached bundle is cleared first, so it is fetched once more.
  downloader->UpdateCatalogs();
  // The count was not reset, so a value above 1 means the second run has finished.
  TickUntil([&] { return completes > 1; });
  EXPECT_EQ(server->RequestCount("/b.zip"), 2);
}

TEST_F(MaintenanceTest, ThePanelShowsTheDownloadWhileItRuns) {
  Initialise();
  TestSupport::HttpFault stall;
  // The bundle is far smaller than one MiB, so both sizes show as 0 MB. The percentage is 10 * 100
  // / size, cut to a whole number: a file of 200 bytes would show 5%.
  stall.stallAfterBytes = 10;
  server->AddFault("/b.zip", stall);
  downloader->UpdateCatalogs();
  // The server holds the body after 10 bytes: the line shows the part that came.
  auto expected = fmt::format("0 MB. / 0 MB. : {}% ", 1000 / std::filesystem::file_size(root / "served" / "b.zip"));
  Ref<UILoadDependencies> panel;
  TestSupport::WaitUntil([&] {
    runtime->Tick(0.05);
    // Looked up again in each frame, because the panel does not exist until the run has opened it.
    panel = runtime->Scenes().FindFirst<UILoadDependencies>();
    return panel && panel->View().Text == expected;
  }, std::chrono::seconds(60));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->View().Text, expected);
  // The first child is the "Detail" object of the fixture's JSON, which carries the text that
  // detailTxt refers to.
  auto text = panel->Owner().Children()[0]->GetComponent<Engine::Text>();
  EXPECT_EQ(text->GetText(), panel->View().Text);
  // Released every frame: a release that comes before the server starts waiting is missed.
  TickUntil([&] {
    server->ReleaseStalls();
    return completes > 0;
  });
}

TEST_F(MaintenanceTest, AFailedDownloadIsAnnouncedAsFailedAndASecondRunWaitsForTheFirst) {
  Initialise();
  TestSupport::HttpFault unavailable;
  unavailable.status = 503;
  server->AddFault("/b.zip", unavailable);
  downloader->UpdateCatalogs();
  // Called while the first run is still under way. The fault is used up by the first run's
  // request, so the first run fails and the waiting one succeeds, which makes one announcement of
  // each kind.
  downloader->UpdateCatalogs();
  TickUntil([&] { return completes + failures >= 2; });
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Download failed"));
  runtime->Tick();
  EXPECT_EQ(runtime->Scenes().FindFirst<UILoadDependencies>(), nullptr);
  EXPECT_FALSE(downloader->IsRunning());
}

}  // namespace
