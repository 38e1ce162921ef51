// The pack pass end to end against a local server: download, verification, extraction, the
// progress file and the streams.
#include "content/videopacks/PackPaths.h"
#include "tests/content/videopacks/PackTestSupport.h"

namespace PackTests {
namespace {

using TestSupport::ReadWhole;

class PackDownloadTest : public PackFixture {};

// Union of requested ranges is exactly [0, size) without overlap.
void ExpectExactCover(std::vector<std::pair<std::int64_t, std::int64_t>> ranges, std::int64_t size) {
  // Requests arrive in any order. Both ends are inclusive: [0,9] and [10,14] move next to 10 and
  // then 15, which must equal size, whereas [0,9] and [11,14] fail at 11.
  std::sort(ranges.begin(), ranges.end());
  std::int64_t next = 0;
  for (auto [a, b] : ranges) {
    EXPECT_EQ(a, next) << "gap or overlap at " << a;
    next = b + 1;
  }
  EXPECT_EQ(next, size);
}

TEST_F(PackDownloadTest, DownloadsVerifiesAndExtractsEveryPackOfTheGroup) {
  std::vector<PackSpec> packs{
      Pack("r720/small.zip", 700 * 1024, 1),                                   // one chunk: a plain 200 is allowed
      Pack("r720/ep1.zip", 2 * BASE_CHUNK_SIZE + 1, 2),                        // three chunks, the last one byte
      PackSpec{"r720/season/ep2.zip", {{"a/one.mp4", SeededBytes(3, 3 * BASE_CHUNK_SIZE)}, {"two.txt", "hi"}}},
  };
  WritePacks(packs);
  std::vector<std::string> progressLog;
  std::uint64_t lastDownloaded = 0, lastTotal = 0;
  handle->OnDownloadProgress().Add([&](std::uint64_t d, std::uint64_t t) { lastDownloaded = d, lastTotal = t; });
  std::vector<std::string> stateAtDownloadComplete;
  // The listing is taken inside the event because extraction later replaces the zips with folders,
  // so nothing after the run could still show them.
  subscriptions.push_back(DownloadVideoHandle::OnDownloadComplete.Subscribe(
      [&](Engine::Unit) { stateAtDownloadComplete = FilesUnder(VideosDir()); }));

  ChooseAndRun();

  EXPECT_EQ(events, (std::vector<std::string>{"select", "start", "downloaded", "completed"}));
  EXPECT_EQ(handle->LastStopReason(), "");
  // At the end of phase 1 every zip is complete and nothing else is there.
  EXPECT_EQ(stateAtDownloadComplete, (std::vector<std::string>{"ep1.zip", "season/ep2.zip", "small.zip"}));
  EXPECT_GT(lastTotal, 0u);
  EXPECT_LE(lastDownloaded, lastTotal);
  // Extracted bytes equal the entries; no zip, bitmap or temp file stays.
  EXPECT_EQ(FilesUnder(VideosDir()),
            (std::vector<std::string>{"ep1/clip.mp4", "season/ep2/a/one.mp4", "season/ep2/two.txt", "small/clip.mp4"}));
  EXPECT_EQ(ReadWhole(VideosDir() / "small/clip.mp4"), packs[0].entries[0].Data);
  EXPECT_EQ(ReadWhole(VideosDir() / "ep1/clip.mp4"), packs[1].entries[0].Data);
  EXPECT_EQ(ReadWhole(VideosDir() / "season/ep2/a/one.mp4"), packs[2].entries[0].Data);
  EXPECT_EQ(FilesUnder(root / "data"), (std::vector<std::string>{"Videos/ep1/clip.mp4", "Videos/season/ep2/a/one.mp4",
                                                                 "Videos/season/ep2/two.txt", "Videos/small/clip.mp4",
                                                                 "downloaded_files.json"}));
  auto progress = Progress();
  EXPECT_EQ(progress.selected_resolution, "r720");
  // Names are saved without the resolution folder: r720/season/ep2.zip becomes season/ep2.zip, and
  // r720 is held once in selected_resolution.
  std::set<std::string> all{"small.zip", "ep1.zip", "season/ep2.zip"};
  EXPECT_EQ(progress.completed, all);
  EXPECT_EQ(progress.unzipped, all);
  EXPECT_TRUE(progress.completed_all);
  for (auto& p : packs) ExpectExactCover(RangesFor(p.path), p.size);
  // The first round of the three-chunk zip: worker 0 takes [0,1], worker 1 takes [2].
  auto ranges = RangesFor("r720/ep1.zip");
  // Either worker may be served first. Only the lower range is compared below, since the cover
  // check has already forced the other to begin where it ends and to reach the last byte.
  std::sort(ranges.begin(), ranges.end());
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], std::make_pair(std::int64_t{0}, 2 * BASE_CHUNK_SIZE - 1));

  // The next menu entry finds everything complete without asking the server.
  int before = static_cast<int>(server->Requests().size());
  events.clear();
  // No frame is ticked after this call, so the event must be published and the processing state
  // ended before it returns.
  handle->CheckVideoProgress();
  EXPECT_EQ(events, (std::vector<std::string>{"completed"}));
  EXPECT_FALSE(handle->IsProcessing());
  EXPECT_EQ(static_cast<int>(server->Requests().size()), before);
}

TEST_F(PackDownloadTest, ASavedKeyResumesWithoutAChoiceAndAnEmptyGroupStillStartsFirst) {
  std::vector<PackSpec> packs;
  WritePacks(packs);
  // The flag is off and both sets are empty, but the key is there. That alone stands in for a
  // choice, so no select event is expected.
  Halfday::DownloadVideo::DownloadProgressData saved{"r720", {}, {}, false};
  TestSupport::WriteWhole(dataDir / "downloaded_files.json", Halfday::DownloadVideo::ProgressToJson(saved));
  handle->CheckVideoProgress();
  ASSERT_TRUE(RunUntilIdle());
  // Nothing to fetch: the pass still starts on a later frame, so the start comes first.
  EXPECT_EQ(events, (std::vector<std::string>{"start", "downloaded", "completed"}));
  EXPECT_TRUE(Progress().completed_all);
}

TEST_F(PackDownloadTest, ALoadedCompletionIsKeptOnlyWhenItsPacksAreThere) {
  // No manifest on the server: a broken completion ends in a failed manifest load.
  using Halfday::DownloadVideo::DownloadProgressData;
  struct Case {
    const char* name;
    DownloadProgressData data;
    // Creates the extraction folder of each pack listed as completed; an empty folder is enough
    // for the completion to hold.
    bool makeFolder;
    bool stays;
  };
  // Second row: sub/a.zip counts as unzipped through its bare name a.zip. Last row: a.zip and
  // b.zip are completed but only a.zip is unzipped, so b.zip is left over and the completion
  // falls.
  std::vector<Case> cases{
      {"extracted", {"r720", {"a.zip"}, {"a.zip"}, true}, true, true},
      {"legacy name in unzipped", {"r720", {"sub/a.zip"}, {"a.zip"}, true}, true, true},
      {"folder gone", {"r720", {"a.zip"}, {"a.zip"}, true}, false, false},
      {"empty key", {"", {"a.zip"}, {"a.zip"}, true}, true, false},
      {"empty completed", {"r720", {}, {"a.zip"}, true}, true, false},
      {"fewer unzipped", {"r720", {"a.zip", "b.zip"}, {"a.zip"}, true}, true, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first row creates the folder of a.zip; left in place, it would satisfy the row that
    // needs it gone.
    fs::remove_all(VideosDir());
    for (auto& rel : c.data.completed) {
      if (c.makeFolder) fs::create_directories(Halfday::DownloadVideo::GetExtractPath(dataDir, rel));
    }
    TestSupport::WriteWhole(dataDir / "downloaded_files.json", Halfday::DownloadVideo::ProgressToJson(c.data));
    events.clear();
    handle->CheckVideoProgress();
    // Read before any frame runs, as a kept completion is published within the call. The emptiness
    // test comes first because front() on an empty vector is undefined.
    EXPECT_EQ(!events.empty() && events.front() == "completed", c.stays);
    if (!c.stays) {
      EXPECT_FALSE(Progress().completed_all);
    }
    // Lets the failed manifest load finish, so that its pass does not run into the next row.
    ASSERT_TRUE(RunUntilIdle());
  }
}

TEST_F(PackDownloadTest, AHolyZipAtFullLengthIsResumedNotAccepted) {
  std::vector<PackSpec> packs{Pack("r720/ep.zip", 3 * BASE_CHUNK_SIZE, 5)};
  WritePacks(packs);
  // A zip of the right length whose bitmap lists only chunk 0: the rest is zeros.
  const std::string bytes = ReadWhole(serverRoot / packs[0].path);
  std::string holey(bytes.size(), '\0');
  std::copy_n(bytes.begin(), BASE_CHUNK_SIZE, holey.begin());
  fs::create_directories(VideosDir());
  TestSupport::WriteWhole(ZipOf("ep.zip"), holey);
  TestSupport::WriteWhole(ZipOf("ep.zip.meta"), R"({"completedChunks":[0]})");
  // The saved progress names the zip as completed too, so length and progress agree and the bitmap
  // alone tells that chunks are missing.
  Halfday::DownloadVideo::DownloadProgressData saved{"r720", {"ep.zip"}, {}, false};
  TestSupport::WriteWhole(dataDir / "downloaded_files.json", Halfday::DownloadVideo::ProgressToJson(saved));

  handle->CheckVideoProgress();
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_TRUE(Saw("completed")) << handle->LastStopReason();
  EXPECT_EQ(ReadWhole(VideosDir() / "ep/clip.mp4"), packs[0].entries[0].Data);
  // The byte comparison shows that the zeros were replaced, and this shows that chunk 0 was taken
  // from disk.
  for (auto [a, b] : RangesFor(packs[0].path)) EXPECT_GE(a, BASE_CHUNK_SIZE) << "chunk 0 was fetched again";
}

TEST_F(PackDownloadTest, AFreshChoiceRemovesLeftoversOfAnotherResolution) {
  std::vector<PackSpec> packs{Pack("r720/ep.zip", 2 * BASE_CHUNK_SIZE + 10, 6)};
  WritePacks(packs);
  // A partial zip of the 480p pack at the same local place, with a bitmap claiming chunk 0.
  fs::create_directories(VideosDir());
  // Same length as the real zip but other bytes, so size cannot expose it; keeping the claimed
  // chunk 0 would spoil the pack.
  TestSupport::WriteWhole(ZipOf("ep.zip"), SeededBytes(99, static_cast<std::size_t>(packs[0].size)));
  TestSupport::WriteWhole(ZipOf("ep.zip.meta"), R"({"completedChunks":[0]})");
  TestSupport::WriteWhole(ZipOf("ep.zip.worker_1.tmp"), "stale");
  ChooseAndRun();
  EXPECT_TRUE(Saw("completed")) << handle->LastStopReason();
  EXPECT_EQ(ReadWhole(VideosDir() / "ep/clip.mp4"), packs[0].entries[0].Data);
  // The cover starts at byte 0, so the bitmap's claim was dropped along with the file; with a
  // saved key the pass would have resumed from it.
  ExpectExactCover(RangesFor(packs[0].path), packs[0].size);
  EXPECT_EQ(FilesUnder(VideosDir()), (std::vector<std::string>{"ep/clip.mp4"}));
}

TEST_F(PackDownloadTest, StartingAPassAgainWaitsForThePreviousOne) {
  std::vector<PackSpec> packs{Pack("r720/ep.zip", 4 * BASE_CHUNK_SIZE, 7)};
  WritePacks(packs);
  handle->CheckVideoProgress();
  ASSERT_TRUE(RunUntil([&] { return Saw("select"); }));
  ASSERT_TRUE(handle->ConfirmResolution("r720"));
  // The first request is the HEAD for the size, so a second one means that a chunk request has
  // reached the server.
  ASSERT_TRUE(RunUntil([&] { return server->RequestCount("/r720/ep.zip") >= 2; }));
  // The second confirmation lands while the first pass's requests and merges are in flight.
  ASSERT_TRUE(handle->ConfirmResolution("r720"));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_TRUE(Saw("completed")) << handle->LastStopReason();
  EXPECT_EQ(ReadWhole(VideosDir() / "ep/clip.mp4"), packs[0].entries[0].Data);
  // A bitmap or temp file in this list could mean that the first pass wrote on after the second
  // took over.
  EXPECT_EQ(FilesUnder(VideosDir()), (std::vector<std::string>{"ep/clip.mp4"}));
}

TEST_F(PackDownloadTest, ManifestFailuresStopWithTheirErrorAndNothingPublished) {
  TestSupport::LogCapture log;
  handle->CheckVideoProgress();
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Failed to load manifest: "));
  EXPECT_TRUE(events.empty());

  // Now the manifest arrives and is well-formed JSON, but files holds a number. No event may come
  // out, not even select.
  TestSupport::WriteWhole(serverRoot / "videos_zip_manifest.json", R"({"videos": {"r720": {"files": 3}}})");
  handle->CheckVideoProgress();
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_TRUE(events.empty());
}

TEST_F(PackDownloadTest, DeleteAllFilesClearsTheVideosAndAsksAgain) {
  std::vector<PackSpec> packs{Pack("r720/a.zip", 5000, 8)};
  WritePacks(packs);
  ChooseAndRun();
  ASSERT_TRUE(fs::exists(VideosDir() / "a/clip.mp4"));
  // Without this the select event of the first run would end the wait below at once.
  events.clear();
  handle->DeleteAllFiles();
  // Stops at the question, before a resolution is confirmed, so the folder and the saved key are
  // seen in their cleared state.
  ASSERT_TRUE(RunUntil([&] { return Saw("select"); }));
  EXPECT_FALSE(fs::exists(VideosDir()));
  auto progress = Progress();
  EXPECT_EQ(progress.selected_resolution, "");
  EXPECT_TRUE(progress.completed.empty());
}

}  // namespace
}  // namespace PackTests
