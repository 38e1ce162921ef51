/*
 * Takes a remote content bundle through its whole life against a local HTTP server: a zip is built
 * and served, a catalog with its address, size and SHA-256 is written, and a ContentSystem
 * downloads, checks, caches and loads from it. The tests share one order of calls: Publish writes
 * the bundle and the catalog, Start builds the content system from that catalog, and Run ticks the
 * runtime until an operation is done. Run tells nothing about success, so the tests read Status
 * afterwards. The cache folder on disk outlives a ContentSystem, which the offline test depends
 * on.
 */
#include "engine/content/ContentSystem.h"
#include "engine/content/HttpBundleFetcher.h"
#include "engine/content/Sha256.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/http/TestHttpServer.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>

using namespace Engine;
using namespace Engine::Content;

namespace {

// A zip made with libzip from (name, bytes) pairs.
void MakeZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  for (auto& [name, bytes] : entries) {
    // The last argument 0 leaves the bytes owned by the caller, and libzip reads them when
    // zip_close writes the archive. The strings must stay alive until then, so the loop takes
    // references into entries; a copy made inside the loop would be gone too early.
    zip_source_t* source = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(z, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

// Everything lives in one temporary folder named by process id, so test processes running at once
// do not share files. The server hands out root/served, and root/data is the application's data
// folder.
struct RemoteBundleTest : ::testing::Test {
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("halfday-bundles-" + std::to_string(::getpid()));
  std::filesystem::path served = root / "served";
  std::filesystem::path data = root / "data";
  TestSupport::LogCapture log;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<TestSupport::TestHttpServer> server;
  std::unique_ptr<HttpClient> http;
  std::unique_ptr<ContentSystem> content;

  void SetUp() override {
    std::filesystem::create_directories(served);
    RuntimeOptions options;
    options.Application.DataDir = data;
    options.Application.AssetsDir = root;
    runtime = std::make_unique<Runtime>(options);
    server = std::make_unique<TestSupport::TestHttpServer>(served);
    http = std::make_unique<HttpClient>();
  }
  void TearDown() override {
    // The order runs from user to used: the content system's fetcher was made from *http, so the
    // system goes before the client. The folder is removed last, when nothing is left that works
    // in it.
    content.reset();
    http.reset();
    server.reset();
    runtime.reset();
    std::filesystem::remove_all(root);
  }

  // Serves a bundle and writes a catalog naming it (with a wrong hash when asked).
  void Publish(const std::vector<std::pair<std::string, std::string>>& entries, bool wrongHash = false) {
    MakeZip(served / "remote.zip", entries);
    std::string hash = *Sha256::OfFile(served / "remote.zip");
    // Swapping the first digit for another hex digit keeps the hash well formed, so only the
    // comparison can refuse it: "a3..." becomes "03...", and "03..." becomes "13...".
    if (wrongHash) hash[0] = hash[0] == '0' ? '1' : '0';
    nlohmann::json catalog = {
        {"bundles",
         {{{"name", "remote"},
           {"url", server->Url("remote.zip")},
           {"size", std::filesystem::file_size(served / "remote.zip")},
           {"sha256", hash}}}},
        {"entries", {{{"key", "Remote/Thing"}, {"type", "template"}, {"path", "templates/Thing.json"}, {"bundle", "remote"}, {"labels", {"Remote"}}}}}};
    std::ofstream(root / "catalog.json") << catalog.dump();
  }
  void Start(bool withFetcher = true) {
    // The old system is destroyed before its successor is built, so two never work on the cache
    // folder at once. Publish must have run before, because the catalog is read from disk here.
    content.reset();
    ContentOptions options;
    options.CatalogFile = root / "catalog.json";
    if (withFetcher) options.Fetcher = MakeHttpBundleFetcher(*http);
    content = std::make_unique<ContentSystem>(options);
    auto init = content->Initialize();
    Run(init);
    ASSERT_EQ(init.Status(), OperationStatus::Succeeded);
  }
  template <typename T>
  void Run(const Operation<T>& op) {
    // The transfer runs on the client's thread; the frame loop only polls it.
    TestSupport::WaitUntil([&] {
      runtime->Tick();
      return op.IsDone();
    }, std::chrono::seconds(60));
  }
};

// The path must equal the one in Publish's catalog entry, or Remote/Thing would not be found in
// the bundle.
const std::pair<std::string, std::string> kThing{"templates/Thing.json", R"({"objects": [{"name": "Thing"}]})"};

TEST_F(RemoteBundleTest, IsFetchedCachedReusedOfflineAndCleared) {
  Publish({kThing});
  Start();
  auto size = content->GetDownloadSize({"Remote"});
  EXPECT_EQ(*size.Result(), static_cast<long long>(std::filesystem::file_size(served / "remote.zip")));
  auto download = content->DownloadDependencies(std::vector<std::string>{"Remote"});
  Run(download);
  ASSERT_EQ(download.Status(), OperationStatus::Succeeded) << download.Error();
  EXPECT_EQ(download.DownloadedBytes(), download.TotalBytes());
  // One request shows that the bundle was fetched whole, with no retry or second transfer.
  EXPECT_EQ(server->RequestCount("/remote.zip"), 1);

  // Offline now: the cached bundle serves the load without the server.
  server.reset();
  // A new system without a fetcher has no memory of the download and no means to repeat it, so a
  // download size of 0 must come from the files in the cache.
  Start(false);
  EXPECT_EQ(*content->GetDownloadSize({"Remote"}).Result(), 0);
  auto again = content->DownloadDependencies(std::vector<std::string>{"Remote"});
  Run(again);
  EXPECT_EQ(again.Status(), OperationStatus::Succeeded);
  auto thing = content->LoadAsset("Remote/Thing");
  Run(thing);
  ASSERT_EQ(thing.Status(), OperationStatus::Succeeded) << thing.Error();
  EXPECT_EQ((*thing.Result())->Name(), "Thing");

  auto locations = content->LoadResourceLocations({"Remote"});
  Run(locations);
  // Clearing goes by resource locations, not labels; a size above 0 afterwards shows that the
  // bundle would have to be downloaded again.
  EXPECT_TRUE(content->ClearDependencyCache(*locations.Result()));
  EXPECT_GT(*content->GetDownloadSize({"Remote"}).Result(), 0);
}

TEST_F(RemoteBundleTest, AWrongHashIsRefusedAndNothingIsCached) {
  Publish({kThing}, true);
  Start();
  auto download = content->DownloadDependencies(std::vector<std::string>{"Remote"});
  Run(download);
  EXPECT_EQ(download.Status(), OperationStatus::Failed);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "its SHA-256 does not match the catalog"));
  auto thing = content->LoadAsset("Remote/Thing");
  Run(thing);
  EXPECT_EQ(thing.Status(), OperationStatus::Failed);
  EXPECT_NE(thing.Error().find("is not downloaded"), std::string::npos);
  // is_empty throws for a path that does not exist, so the folder's existence is asserted first.
  ASSERT_TRUE(std::filesystem::exists(content->CacheFolder()));
  EXPECT_TRUE(std::filesystem::is_empty(content->CacheFolder()));
}

TEST_F(RemoteBundleTest, AnEntryThatLeavesTheBundleFolderRefusesTheBundle) {
  // The first entry is a good one, yet the cache must end up empty: one bad path refuses the whole
  // bundle, not just that entry.
  Publish({kThing, {"../../escaped.json", "{}"}});
  Start();
  auto download = content->DownloadDependencies(std::vector<std::string>{"Remote"});
  Run(download);
  EXPECT_EQ(download.Status(), OperationStatus::Failed);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'../../escaped.json'"));
  EXPECT_FALSE(std::filesystem::exists(data / "escaped.json"));
  EXPECT_FALSE(std::filesystem::exists(root / "escaped.json"));
  EXPECT_TRUE(std::filesystem::is_empty(content->CacheFolder()));
}

TEST_F(RemoteBundleTest, AServerErrorFailsTheDownloadAndCleaningDropsUnlistedBundles) {
  Publish({kThing});
  Start();
  TestSupport::HttpFault unavailable;
  unavailable.status = 503;
  // Nothing clears the fault before the second download, which succeeds, so the test counts on a
  // fault answering a single request.
  server->AddFault("/remote.zip", unavailable);
  auto failed = content->DownloadDependencies(std::vector<std::string>{"Remote"});
  Run(failed);
  EXPECT_EQ(failed.Status(), OperationStatus::Failed);
  auto ok = content->DownloadDependencies(std::vector<std::string>{"Remote"});
  Run(ok);
  ASSERT_EQ(ok.Status(), OperationStatus::Succeeded);
  std::filesystem::create_directories(content->CacheFolder() / "old-bundle");
  auto clean = content->CleanBundleCache();
  EXPECT_EQ(clean.Status(), OperationStatus::Succeeded);
  EXPECT_FALSE(std::filesystem::exists(content->CacheFolder() / "old-bundle"));
  // A size of 0 shows that cleaning kept the bundle the catalog lists while it dropped the folder
  // it does not.
  EXPECT_EQ(*content->GetDownloadSize({"Remote"}).Result(), 0);
}

}  // namespace
