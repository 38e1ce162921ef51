// The harness killed with SIGKILL at two points of a fetch and run again: the packs end
// byte-identical and no chunk that the bitmap recorded before a kill is fetched again.
#include "tests/content/videopacks/PackTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace PackTests {
namespace {

using TestSupport::HttpFault;
using TestSupport::ReadWhole;

// Runs the packs tool as a child process against the fixture's server and judges it by its exit
// code, its requests and the files it leaves. StallGets holds chosen pack requests open so that a
// child can be killed at a known point, and LoadChunkProgress reads the bitmap that child left on
// disk. A new child on the same data folder then has that bitmap and the files beside it to go on
// from. Each test stops the fixture's own runtime first, so the child alone works in the folder.
class PackKillTest : public PackFixture {
 protected:
  pid_t Spawn(std::vector<std::string> args = {}) {
    // No arguments means the normal 720p run; the exit code test passes its own command line
    // instead.
    if (args.empty())
      args = {HALFDAY_PACKS_TOOL, "--manifest", server->Url("videos_zip_manifest.json"), "--data-dir",
              dataDir.string(), "--resolution", "720p", "--retry-delay", "1"};
    pid_t pid = TestSupport::SpawnProcess(std::move(args));
    EXPECT_GE(pid, 0);
    return pid;
  }
  // The waitpid matters as much as the signal: once it returns the child is gone and can write
  // nothing more, so the bitmap read next is final.
  static int Kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code; -1 keeps it from matching an expected 0, 1 or 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Polls what the child does; bounded so a broken child fails the test.
  static bool WaitFor(const std::function<bool()>& pred) { return TestSupport::WaitUntil(pred, std::chrono::seconds(30)); }
  void StallGets(std::function<bool(const std::string& range)> which) {
    server->SetHook([which](const TestSupport::HttpServerRequest& r) -> std::optional<HttpFault> {
      // The manifest and HEAD requests pass, so a child still learns its packs and their sizes
      // before its first ranged GET hangs.
      if (r.method != "GET" || r.path == "/videos_zip_manifest.json" || !which(r.Header("range"))) return std::nullopt;
      HttpFault f;
      f.stallBeforeHeaders = true;
      return f;
    });
  }
};

TEST_F(PackKillTest, AKilledHarnessResumesWithOnlyTheMissingChunks) {
  StopRuntime();  // the child runs the download; this process only serves it
  std::vector<PackSpec> packs{Pack("r720/ep.zip", static_cast<std::size_t>(6 * BASE_CHUNK_SIZE + 5), 41),
                              Pack("r720/ep2.zip", 300000, 42)};
  WritePacks(packs);
  const fs::path meta = VideosDir() / "ep.zip.meta";

  // Kill 1: the run at chunk 2 hangs while the others finish and are recorded.
  const std::string second = "bytes=" + std::to_string(2 * BASE_CHUNK_SIZE) + "-";
  StallGets([second](const std::string& range) { return range.rfind(second, 0) == 0; });
  pid_t child = Spawn();
  // The pack is a little over six chunks long, so the bitmap is read for 7 chunks. Five recorded
  // means all but 2 and 3, which belong to the stalled run.
  ASSERT_TRUE(WaitFor([&] { return Halfday::DownloadVideo::LoadChunkProgress(meta, 7).size() == 5; }));
  Kill(child);
  const std::set<int> recorded = Halfday::DownloadVideo::LoadChunkProgress(meta, 7);
  EXPECT_EQ(recorded, (std::set<int>{0, 1, 4, 5, 6}));
  // Requests before this index belong to the first child, which rightly fetched the recorded
  // chunks; the check at the end starts here.
  const std::size_t afterFirstKill = server->Requests().size();
  server->ReleaseStalls();

  // Kill 2: in the middle of the resumed run's request, before anything is recorded.
  StallGets([](const std::string&) { return true; });
  child = Spawn();
  const int before = server->RequestCount("/r720/ep.zip");
  ASSERT_TRUE(WaitFor([&] { return server->RequestCount("/r720/ep.zip") >= before + 2; }));  // HEAD, stalled GET
  Kill(child);
  // Every pack GET of the second child was stalled, so it can have added nothing, and it must not
  // have lost what the first one recorded.
  EXPECT_EQ(Halfday::DownloadVideo::LoadChunkProgress(meta, 7), recorded);
  // The hook goes before the third child starts, or its GETs would stall as well.
  server->SetHook(nullptr);
  server->ReleaseStalls();

  // The third run finishes.
  child = Spawn();
  EXPECT_EQ(Wait(child), 0);
  EXPECT_EQ(ReadWhole(VideosDir() / "ep/clip.mp4"), packs[0].entries[0].Data);
  EXPECT_EQ(ReadWhole(VideosDir() / "ep2/clip.mp4"), packs[1].entries[0].Data);
  // The exact list also shows that no zip, bitmap or worker file is left behind.
  EXPECT_EQ(FilesUnder(VideosDir()), (std::vector<std::string>{"ep/clip.mp4", "ep2/clip.mp4"}));
  auto records = server->Requests();
  for (std::size_t i = afterFirstKill; i < records.size(); ++i) {
    long long a = 0, b = 0;
    // Ranges of ep2.zip say nothing about the chunks of ep.zip, and a request without a full
    // range, such as a HEAD, does not scan to two numbers.
    if (records[i].path != "/r720/ep.zip" || std::sscanf(records[i].range.c_str(), "bytes=%lld-%lld", &a, &b) != 2)
      continue;
    for (int c : recorded) {
      std::int64_t first = c * BASE_CHUNK_SIZE, last = first + BASE_CHUNK_SIZE - 1;
      // Both ends of a range are inclusive. A request for chunks 2 and 3 runs from 2C to 4C-1,
      // with C the chunk size: chunk 1 ends at 2C-1, before it, and chunk 4 starts at 4C, after
      // it.
      EXPECT_TRUE(b < first || a > last) << "chunk " << c << " fetched again by " << records[i].range;
    }
  }
  EXPECT_TRUE(Progress().completed_all);
}

TEST_F(PackKillTest, TheHarnessExitsNonZeroUnlessEveryPackIsExtracted) {
  StopRuntime();
  std::vector<PackSpec> packs{Pack("r720/a.zip", 1000, 43)};
  WritePacks(packs);
  const std::string manifestUrl = server->Url("videos_zip_manifest.json");
  const std::string data = dataDir.string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit;
  };
  // Exit code 2 stands for a command line that is refused, 1 for a run that could not get its
  // group, 0 for a finished one. The cases share a data folder, so the successful one comes last
  // and no failing case starts with an extracted pack.
  std::vector<Case> cases{
      {"bad resolution", {HALFDAY_PACKS_TOOL, "--manifest", manifestUrl, "--data-dir", data, "--resolution", "999p"}, 2},
      {"missing option", {HALFDAY_PACKS_TOOL, "--manifest", manifestUrl}, 2},
      {"group not in the manifest", {HALFDAY_PACKS_TOOL, "--manifest", manifestUrl, "--data-dir", data, "--resolution", "1080p"}, 1},
      {"no manifest", {HALFDAY_PACKS_TOOL, "--manifest", server->Url("none.json"), "--data-dir", data, "--resolution", "720p"}, 1},
      {"the group", {HALFDAY_PACKS_TOOL, "--manifest", manifestUrl, "--data-dir", data, "--resolution", "720p"}, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Wait(Spawn(c.args)), c.exit);
  }
  EXPECT_EQ(ReadWhole(VideosDir() / "a/clip.mp4"), packs[0].entries[0].Data);
}

}  // namespace
}  // namespace PackTests
