// Every misbehaviour of the server that a pack fetch must survive or report: each injected
// fault either ends in a byte-identical pack after a retry, or in a stopped pass that says why
// and leaves the finished chunks for the next pass.
#include "tests/content/videopacks/PackTestSupport.h"

#include <atomic>

namespace PackTests {
namespace {

using TestSupport::HttpFault;
using TestSupport::ReadWhole;

class PackFaultTest : public PackFixture {
 protected:
  // The first `times` GETs (-1: all) of the pack get the fault; HEADs answer correctly.
  void FaultGets(HttpFault fault, int times) {
    server->SetHook([this, fault, times](const TestSupport::HttpServerRequest& r) -> std::optional<HttpFault> {
      if (r.method != "GET" || r.path == "/videos_zip_manifest.json") return std::nullopt;
      int n = _gets++;
      if (times < 0 || n < times) return fault;
      return std::nullopt;
    });
  }
  std::atomic<int> _gets{0};
};

struct FaultCase {
  const char* name;
  HttpFault fault;
  int times;
  bool recovers;
  const char* logged;  // part of a log line the case must produce, or ""
};

HttpFault With(std::function<void(HttpFault&)> f) {
  HttpFault fault;
  f(fault);
  return fault;
}

TEST_F(PackFaultTest, EveryServerFaultIsRetriedOrReported) {
  std::vector<FaultCase> cases{
      {"500 once", With([](auto& f) { f.status = 500; }), 1, true, ""},
      {"dropped mid-body", With([](auto& f) { f.dropAfterBytes = 1000; }), 1, true, ""},
      {"short body", With([](auto& f) { f.bodyDelta = -10; }), 1, true, ""},
      {"long body", With([](auto& f) { f.bodyDelta = 10; }), 1, true, ""},
      {"Content-Length above the body", With([](auto& f) { f.contentLengthDelta = 100; }), 1, true, ""},
      {"wrong Content-Range", With([](auto& f) { f.contentRange = "bytes 1-10485760/10485860"; }), 1, true, ""},
      {"Range ignored", With([](auto& f) { f.ignoreRange = true; }), 1, true, "Server ignored Range header! Aborting."},
      {"encoded body", With([](auto& f) { f.extraHeaders = {{"Content-Encoding", "gzip"}}; }), 1, true, ""},
      // Followed within the attempt: the second request of the range is the redirected one.
      {"redirect", With([](auto& f) { f.status = 302; }), 1, true, ""},
      {"503 forever", With([](auto& f) { f.status = 503; }), -1, false, "Failed chunk batch after retries: "},
      {"404 forever", With([](auto& f) { f.status = 404; }), -1, false, "Download failed: r720/ep.zip - "},
      {"Range always ignored", With([](auto& f) { f.ignoreRange = true; }), -1, false,
       "Failed chunk batch after retries: "},
  };
  const std::int64_t size = 2 * BASE_CHUNK_SIZE + 100;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    StopRuntime();
    fs::remove_all(dataDir);
    fs::remove_all(serverRoot);
    server = std::make_unique<TestSupport::TestHttpServer>(serverRoot);
    StartRuntime();
    handle->maxConcurrentDownloads = 1;  // runs [0,1] then [2]
    std::vector<PackSpec> packs{Pack("r720/ep.zip", static_cast<std::size_t>(size - 200), 11)};
    WritePacks(packs);
    _gets = 0;
    if (c.fault.status == 302) c.fault.location = server->Url(packs[0].path);
    FaultGets(c.fault, c.times);
    TestSupport::LogCapture log;
    ChooseAndRun();
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.logged) || log.Contains(Engine::LogLevel::Error, c.logged));
    }
    if (c.recovers) {
      EXPECT_TRUE(Saw("completed")) << handle->LastStopReason();
      EXPECT_EQ(ReadWhole(VideosDir() / "ep/clip.mp4"), packs[0].entries[0].Data);
      // The faulty answer was retried once, with the same range.
      auto ranges = RangesFor(packs[0].path);
      ASSERT_EQ(ranges.size(), 3u);
      EXPECT_EQ(ranges[0], ranges[1]);
    } else {
      EXPECT_FALSE(Saw("downloaded"));
      EXPECT_FALSE(handle->IsProcessing());
      EXPECT_NE(handle->LastStopReason(), "");
      // A permanent error is not retried; the others use up the retries of the first run.
      int expectedGets = c.fault.status == 404 ? 1 : handle->maxRetryPerFile;
      EXPECT_EQ(static_cast<int>(RangesFor(packs[0].path).size()), expectedGets);
      // The zip and its bitmap stay for the next pass; no temp file does.
      EXPECT_TRUE(fs::exists(ZipOf("ep.zip.meta")));
      EXPECT_EQ(FilesUnder(VideosDir()), (std::vector<std::string>{"ep.zip", "ep.zip.meta"}));
    }
    server->SetHook(nullptr);
  }
}

TEST_F(PackFaultTest, ASmallPackMayComeWholeWithA200) {
  std::vector<PackSpec> packs{Pack("r720/s.zip", 300000, 12)};
  WritePacks(packs);
  FaultGets(With([](auto& f) { f.ignoreRange = true; }), -1);
  ChooseAndRun();
  EXPECT_TRUE(Saw("completed")) << handle->LastStopReason();
  EXPECT_EQ(RangesFor(packs[0].path).size(), 1u);
  EXPECT_EQ(ReadWhole(VideosDir() / "s/clip.mp4"), packs[0].entries[0].Data);
}

TEST_F(PackFaultTest, SizeQueryFailuresStopBeforeAnyChunkIsFetched) {
  struct Case {
    const char* name;
    HttpFault fault;
    std::int64_t manifestSize;
    int heads;
    const char* logged;
  };
  std::vector<Case> cases{
      {"HEAD 500", With([](auto& f) { f.status = 500; }), 0, 1, "Download failed: r720/ep.zip - "},
      {"no Content-Length", With([](auto& f) { f.omitContentLength = true; }), 0, 3, "Failed to get remote file size."},
      {"size differs from the manifest", HttpFault{}, 12345, 1, "size mismatch"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    StopRuntime();
    fs::remove_all(dataDir);
    fs::remove_all(serverRoot);
    server = std::make_unique<TestSupport::TestHttpServer>(serverRoot);
    StartRuntime();
    std::vector<PackSpec> packs{Pack("r720/ep.zip", 100000, 13)};
    packs[0].sizeOverride = c.manifestSize;
    WritePacks(packs);
    server->SetHook([fault = c.fault](const TestSupport::HttpServerRequest& r) -> std::optional<HttpFault> {
      if (r.method == "HEAD") return fault;
      return std::nullopt;
    });
    TestSupport::LogCapture log;
    ChooseAndRun();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.logged));
    EXPECT_EQ(CountRequests("HEAD", "r720/ep.zip"), c.heads);
    EXPECT_EQ(CountRequests("GET", "r720/ep.zip"), 0);
    EXPECT_FALSE(Saw("downloaded"));
    // Nothing is deleted or re-fetched: the next pass fails the same way, cheaply.
    EXPECT_FALSE(handle->IsProcessing());
    server->SetHook(nullptr);
  }
}

TEST_F(PackFaultTest, AStalledAnswerIsAbortedAfterEightSecondsOfFrameTime) {
  std::vector<PackSpec> packs{Pack("r720/ep.zip", 2 * BASE_CHUNK_SIZE, 14)};
  WritePacks(packs);
  handle->maxConcurrentDownloads = 1;
  FaultGets(With([](auto& f) { f.stallAfterBytes = 4096; }), 1);
  handle->CheckVideoProgress();
  ASSERT_TRUE(RunUntil([&] { return Saw("select"); }));
  handle->ConfirmResolution("r720");
  // HEAD, then the GET that stalls after its first bytes.
  ASSERT_TRUE(RunUntil([&] { return server->RequestCount("/r720/ep.zip") >= 2; }));
  ASSERT_TRUE(RunUntil([&] { return handle->DownloadedBytes() > 0; }));
  // Frames of one second: the watchdog gives up after eight without a byte.
  runtime->TickFrames(7, 1.0);
  EXPECT_EQ(server->RequestCount("/r720/ep.zip"), 2);
  runtime->Tick(1.0);
  // The retry follows retryDelaySeconds later, with the same range.
  ASSERT_TRUE(RunUntil([&] { return server->RequestCount("/r720/ep.zip") >= 3; }));
  server->ReleaseStalls();
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_TRUE(Saw("completed")) << handle->LastStopReason();
  EXPECT_EQ(ReadWhole(VideosDir() / "ep/clip.mp4"), packs[0].entries[0].Data);
}

TEST_F(PackFaultTest, WorkersWaitForTheNetworkAndSayWhenItIsBack) {
  std::vector<PackSpec> packs{Pack("r720/ep.zip", 200000, 15)};
  WritePacks(packs);
  handle->CheckVideoProgress();
  ASSERT_TRUE(RunUntil([&] { return Saw("select"); }));
  Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::None);
  handle->ConfirmResolution("r720");
  ASSERT_TRUE(RunUntil([&] {
    return std::count(statusTexts.begin(), statusTexts.end(), "Waiting for internet...") > 0;
  }));
  runtime->TickFrames(10, 1.0);
  EXPECT_EQ(CountRequests("GET", "r720/ep.zip"), 0);
  Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::LocalNetwork);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_NE(std::find(statusTexts.begin(), statusTexts.end(), "Internet restored"), statusTexts.end());
  EXPECT_TRUE(Saw("completed")) << handle->LastStopReason();
}

}  // namespace
}  // namespace PackTests
