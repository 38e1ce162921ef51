// A download stopped part-way (the pass cancelled, the runtime destroyed as a closed app
// would) resumes with only the chunks it is missing, and ends byte-identical.
#include "tests/content/videopacks/PackTestSupport.h"

namespace PackTests {
namespace {

using TestSupport::HttpFault;
using TestSupport::ReadWhole;

class PackResumeTest : public PackFixture {
 protected:
  // Seven chunks; the first round is w0 [0,1], w1 [2,3], w2 [4,5]. w1's request stalls, so
  // the others finish everything else and the bitmap ends at {0,1,4,5,6}.
  void StallTheSecondRun() {
    packs = {Pack("r720/ep.zip", static_cast<std::size_t>(6 * BASE_CHUNK_SIZE + 5), 21)};
    WritePacks(packs);
    const std::string stalled = "bytes=" + std::to_string(2 * BASE_CHUNK_SIZE) + "-";
    server->SetHook([stalled](const TestSupport::HttpServerRequest& r) -> std::optional<HttpFault> {
      if (r.method == "GET" && r.Header("range").rfind(stalled, 0) == 0) {
        HttpFault f;
        f.stallBeforeHeaders = true;
        return f;
      }
      return std::nullopt;
    });
    handle->CheckVideoProgress();
    ASSERT_TRUE(RunUntil([&] { return Saw("select"); }));
    ASSERT_TRUE(handle->ConfirmResolution("r720"));
    ASSERT_TRUE(RunUntil([&] { return Halfday::DownloadVideo::LoadChunkProgress(ZipOf("ep.zip.meta"), 7).size() == 5; }));
    EXPECT_FALSE(Saw("downloaded"));
    metaAtStop = Halfday::DownloadVideo::LoadChunkProgress(ZipOf("ep.zip.meta"), 7);
    EXPECT_EQ(metaAtStop, (std::set<int>{0, 1, 4, 5, 6}));
    requestsAtStop = server->Requests().size();
  }

  void ExpectOnlyMissingChunksFetchedAfterTheStop() {
    auto records = server->Requests();
    for (std::size_t i = requestsAtStop; i < records.size(); ++i) {
      long long a = 0, b = 0;
      if (records[i].method != "GET" || std::sscanf(records[i].range.c_str(), "bytes=%lld-%lld", &a, &b) != 2) continue;
      for (int c : metaAtStop) {
        std::int64_t first = c * BASE_CHUNK_SIZE, last = first + BASE_CHUNK_SIZE - 1;
        EXPECT_TRUE(b < first || a > last) << "chunk " << c << " fetched again by " << records[i].range;
      }
    }
    EXPECT_TRUE(Saw("completed")) << handle->LastStopReason();
    EXPECT_EQ(ReadWhole(VideosDir() / "ep/clip.mp4"), packs[0].entries[0].Data);
    EXPECT_EQ(FilesUnder(VideosDir()), (std::vector<std::string>{"ep/clip.mp4"}));
  }

  std::vector<PackSpec> packs;
  std::set<int> metaAtStop;
  std::size_t requestsAtStop = 0;
};

TEST_F(PackResumeTest, ACancelledPassResumesWhereItsBitmapSays) {
  StallTheSecondRun();
  handle->CancelDownload();
  server->SetHook(nullptr);
  server->ReleaseStalls();
  ASSERT_TRUE(RunUntil([&] { return handle->RequestsInFlight() == 0; }));
  EXPECT_TRUE(fs::exists(ZipOf("ep.zip.meta")));
  events.clear();
  handle->ResumeDownload();
  ASSERT_TRUE(RunUntilIdle());
  ExpectOnlyMissingChunksFetchedAfterTheStop();
}

TEST_F(PackResumeTest, AClosedAppResumesOnTheNextMenuEntry) {
  StallTheSecondRun();
  StopRuntime();  // mid-fetch: the stalled request, the finished chunks on disk
  server->SetHook(nullptr);
  server->ReleaseStalls();
  EXPECT_EQ(Progress().selected_resolution, "r720");
  EXPECT_TRUE(fs::exists(ZipOf("ep.zip.meta")));
  StartRuntime();
  handle->CheckVideoProgress();  // the saved key resumes without a choice
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_FALSE(Saw("select"));
  ExpectOnlyMissingChunksFetchedAfterTheStop();
}

TEST_F(PackResumeTest, AClosedAppDuringExtractionExtractsAgain) {
  packs = {Pack("r720/a.zip", 100000, 22), Pack("r720/b.zip", 100000, 23)};
  WritePacks(packs);
  // The close comes once both zips are fetched, before the extraction step can finish a zip:
  // every worker is held from the moment the fetches end, so the verification of the first zip
  // waits in the queue behind them whatever the machine's speed.
  WorkerHold hold;
  subscriptions.push_back(
      DownloadVideoHandle::OnDownloadComplete.Subscribe([&](Engine::Unit) { hold.Take(*runtime); }));
  handle->CheckVideoProgress();
  ASSERT_TRUE(RunUntil([&] { return Saw("select"); }));
  handle->ConfirmResolution("r720");
  ASSERT_TRUE(RunUntil([&] { return hold.Taken(); }));
  EXPECT_EQ(Progress().completed, (std::set<std::string>{"a.zip", "b.zip"}));
  EXPECT_TRUE(Progress().unzipped.empty());
  hold.Release();
  StopRuntime();
  // Both zips are complete and recorded; a leftover part of an extraction is overwritten.
  fs::create_directories(VideosDir() / "a");
  TestSupport::WriteWhole(VideosDir() / "a/clip.mp4", "partial");
  StartRuntime();
  const auto before = server->Requests().size();
  handle->CheckVideoProgress();
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_TRUE(Saw("completed")) << handle->LastStopReason();
  EXPECT_EQ(ReadWhole(VideosDir() / "a/clip.mp4"), packs[0].entries[0].Data);
  EXPECT_EQ(ReadWhole(VideosDir() / "b/clip.mp4"), packs[1].entries[0].Data);
  EXPECT_EQ(RangesFor("r720/a.zip").size() + RangesFor("r720/b.zip").size(), 2u) << "a pack was fetched again";
  EXPECT_GT(server->Requests().size(), before);
}

TEST_F(PackResumeTest, APackLostAfterCompletionUndoesTheCompletion) {
  packs = {Pack("r720/a.zip", 100000, 24), Pack("r720/b.zip", 100000, 25)};
  WritePacks(packs);
  ChooseAndRun();
  ASSERT_TRUE(Saw("completed")) << handle->LastStopReason();
  fs::remove_all(VideosDir() / "b");
  HttpFault gone;
  gone.status = 404;
  server->AddFault(packs[1].path, gone, -1);
  handle->ResumeDownload();
  ASSERT_TRUE(RunUntil([&] { return !handle->LastStopReason().empty(); }));
  // Still listing a as complete, the record must not say the group is.
  EXPECT_FALSE(Progress().completed_all);
  StopRuntime();
  StartRuntime();
  handle->CheckVideoProgress();
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_FALSE(Saw("completed"));
}

}  // namespace
}  // namespace PackTests
