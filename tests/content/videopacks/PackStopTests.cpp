// Every way a check or pass can end without the packs is told once on OnDownloadStopped, with
// its reason, and leaves the downloader idle; nothing claims completion.
#include "tests/content/videopacks/PackTestSupport.h"

namespace PackTests {
namespace {

using TestSupport::HttpFault;

HttpFault With(int status) {
  HttpFault fault;
  fault.status = status;
  return fault;
}

// Keeps each stop's reason and what the downloader reported at that moment, so a test can check
// both how often a stop is told and in what state.
class PackStopTest : public PackFixture {
 protected:
  // Call it after StartRuntime: StopRuntime disposes everything in subscriptions, this one
  // included.
  void Listen() {
    subscriptions.push_back(DownloadVideoHandle::OnDownloadStopped.Subscribe([this](const std::string& reason) {
      stops.push_back(reason);
      stopTime = runtime->Time().Time;
      // Read inside the handler, because the downloader must already be idle when the stop is
      // told, not just some frames later.
      processingAtStop = handle->IsProcessing();
    }));
  }
  // A stalled server answers nothing: game time passes anyway, past the time-out, and then the
  // abort is awaited.
  bool RunStalled() {
    // RunUntil would never get there: it ticks with 0.0 while a request is in flight, so the
    // time-out would not come. Here the clock moves in steps of 0.5 up to 10 s past the time-out,
    // then stands still while the abort is awaited.
    const double until = runtime->Time().Time + DownloadVideoHandle::MANIFEST_TIMEOUT_SECONDS + 10;
    return TestSupport::WaitUntil(
        [&] {
          if (!stops.empty()) return true;
          runtime->Tick(runtime->Time().Time < until ? 0.5 : 0.0);
          return false;
        },
        std::chrono::seconds(30));
  }
  // A saved key takes the place of ConfirmResolution: the next CheckVideoProgress goes on with
  // that group without asking.
  void SaveKey(const std::string& key) {
    Halfday::DownloadVideo::DownloadProgressData saved;
    saved.selected_resolution = key;
    TestSupport::WriteWhole(dataDir / "downloaded_files.json", Halfday::DownloadVideo::ProgressToJson(saved));
  }
  std::vector<std::string> stops;
  // Starts as true, so a later false proves that the handler ran.
  bool processingAtStop = true;
  double stopTime = 0;
};

TEST_F(PackStopTest, EachFailedCheckOrPassIsToldOnceWithItsReason) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool stalls;
    // Only a part of the reason, searched for with find.
    const char* reason;
  };
  std::vector<Case> cases{
      {"manifest 500", [this] { server->AddFault("videos_zip_manifest.json", With(500), -1); }, false,
       "Failed to load manifest: "},
      {"manifest 404", [this] { server->AddFault("videos_zip_manifest.json", With(404), -1); }, false,
       "Failed to load manifest: "},
      {"manifest stalls",
       [this] {
         HttpFault stall;
         stall.stallBeforeHeaders = true;
         server->AddFault("videos_zip_manifest.json", stall, -1);
       },
       true, "Failed to load manifest: no answer within 30 s"},
      {"saved key the manifest lacks", [this] { SaveKey("r320"); }, false, "the manifest has no group r320"},
      {"zip 404", [this] {
         SaveKey("r720");
         server->AddFault("r720/ep1.zip", With(404), -1);
       },
       false, "Download failed: r720/ep1.zip - "},
      {"no pack server set", [this] { handle->manifestUrl.clear(); }, false, "no video pack server is set"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    StopRuntime();
    server->ClearFaults();
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    StartRuntime();
    std::vector<PackSpec> packs{Pack("r720/ep1.zip", 5000, 1)};
    WritePacks(packs);
    stops.clear();
    processingAtStop = true;
    Listen();
    // Runs after StartRuntime and WritePacks, since a case changes what they set up, such as the
    // manifestUrl of the new handle.
    c.arrange();
    const double started = runtime->Time().Time;
    handle->CheckVideoProgress();
    if (c.stalls) {
      // Not given up before its time on the game clock.
      while (runtime->Time().Time - started < DownloadVideoHandle::MANIFEST_TIMEOUT_SECONDS - 0.5) runtime->Tick(0.5);
      EXPECT_TRUE(stops.empty());
      EXPECT_EQ(handle->RequestsInFlight(), 1);
      ASSERT_TRUE(RunStalled());
    }
    else ASSERT_TRUE(RunUntil([&] { return !stops.empty(); }));
    // A stop may be told before its request has ended. Waiting for that and then running five more
    // frames gives a wrongly repeated stop the chance to appear before the count is checked.
    ASSERT_TRUE(RunUntil([&] { return handle->RequestsInFlight() == 0; }));
    runtime->TickFrames(5, 0.1);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NE(stops[0].find(c.reason), std::string::npos) << stops[0];
    EXPECT_EQ(handle->LastStopReason(), stops[0]);
    EXPECT_FALSE(processingAtStop);
    EXPECT_FALSE(handle->IsProcessing());
    EXPECT_FALSE(Saw("completed"));
  }
  // Stalled answers are let go before TearDown destroys the server.
  server->ReleaseStalls();
}

TEST_F(PackStopTest, APassReplacedByANewerChoiceIsNoStop) {
  Listen();
  std::vector<PackSpec> packs{Pack("r720/ep1.zip", 5000, 1)};
  WritePacks(packs);
  handle->CheckVideoProgress();
  ASSERT_TRUE(RunUntil([&] { return Saw("select"); }));
  ASSERT_TRUE(handle->ConfirmResolution("r720"));
  // No tick lies between the two calls, so the second choice meets the first pass while it is
  // still under way.
  ASSERT_TRUE(handle->ConfirmResolution("r720"));  // cancels the first pass
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_TRUE(Saw("completed")) << handle->LastStopReason();
  // The front element is read only when the expectation fails, and then the list is not empty.
  EXPECT_TRUE(stops.empty()) << stops.front();
}

}  // namespace
}  // namespace PackTests
