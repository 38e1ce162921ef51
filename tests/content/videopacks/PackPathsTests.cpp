// Manifest paths, pack addresses, chunk arithmetic and the two small files of the download.
#include "content/videopacks/ChunkProgress.h"
#include "content/videopacks/DownloadProgressData.h"
#include "content/videopacks/PackPaths.h"
#include "content/videopacks/VideoManifest.h"
#include "tests/support/LogCapture.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace Halfday::DownloadVideo {
namespace {

// Checks the helpers that turn a manifest path into local places and an address, the chunk
// arithmetic, and the parsers of the manifest, the progress record and the chunk bitmap. They are
// called directly, without a runtime or a server. Most checks are tables of an input and its
// expected result; the bitmap tests write real files in a temporary folder named after the
// process. Faulty input is refused as a whole, and for the parsers the log tells which element was
// at fault.
TEST(PackPaths, ManifestPathsThatCouldLeaveVideosAreRefused) {
  struct Case {
    const char* path;
    bool safe;
  };
  // The resolution folder is optional, and spaces, # and ? are allowed because the address escapes
  // them. Backslashes and colons are refused, since on Windows they separate folders and mark
  // drives. A bare ".zip" is refused too: without its ending no name remains to extract to.
  for (auto c : std::initializer_list<Case>{{"r720/ep1.zip", true},
                                            {"r720/season 1/ep#1?.zip", true},
                                            {"ep1.zip", true},
                                            {"r720/../../evil.zip", false},
                                            {"r720/a/../b.zip", false},
                                            {"r720/", false},
                                            {"/abs/x.zip", false},
                                            {"r720//x.zip", false},
                                            {"r720/a\\..\\x.zip", false},
                                            {"r720/c:x.zip", false},
                                            {"r720/x\n.zip", false},
                                            {"r720/.zip", false},
                                            {"r720/noext", false},
                                            {"", false}}) {
    EXPECT_EQ(IsSafeManifestPath(c.path), c.safe) << c.path;
  }
}

TEST(PackPaths, LocalPlacesAndAddresses) {
  // Only the first folder goes; deeper ones stay, so packs of the same name in different seasons
  // do not collide.
  EXPECT_EQ(StripResolutionFolder("r720/season/ep.zip"), "season/ep.zip");
  EXPECT_EQ(StripResolutionFolder("ep.zip"), "ep.zip");
  EXPECT_EQ(GetZipLocalPath("/d", "season/ep.zip"), std::filesystem::path("/d/Videos/season/ep.zip"));
  // Every ".zip" goes, also one in the middle of a name.
  EXPECT_EQ(GetExtractPath("/d", "a.zip.b.zip"), std::filesystem::path("/d/Videos/a.b"));
  // The pack path replaces the manifest's file name and the manifest's query moves to the end. A #
  // or ? left unescaped in the name would start a fragment or a query and cut the path short.
  EXPECT_EQ(BuildPackUrl("http://h/x/videos_zip_manifest.json?sig=1", "r720/a b#?.zip"),
            "http://h/x/r720/a%20b%23%3F.zip?sig=1");
  EXPECT_EQ(MetaPathOf("/d/Videos/a.zip"), std::filesystem::path("/d/Videos/a.zip.meta"));
  EXPECT_EQ(WorkerTempPathOf("/d/Videos/a.zip", 2), std::filesystem::path("/d/Videos/a.zip.worker_2.tmp"));
}

TEST(PackPaths, AManifestFileResolvesOnceToAllItsPlaces) {
  struct Case {
    const char* path;
    const char* relative;
    const char* zip;
    const char* extract;
    const char* url;
  };
  const char* manifestUrl = "http://h/x/videos_zip_manifest.json?sig=1";
  for (auto c : std::initializer_list<Case>{
           {"r720/ep1.zip", "ep1.zip", "/d/Videos/ep1.zip", "/d/Videos/ep1", "http://h/x/r720/ep1.zip?sig=1"},
           {"r720/season 1/ep#1.zip", "season 1/ep#1.zip", "/d/Videos/season 1/ep#1.zip", "/d/Videos/season 1/ep#1",
            "http://h/x/r720/season%201/ep%231.zip?sig=1"},
           {"ep1.zip", "ep1.zip", "/d/Videos/ep1.zip", "/d/Videos/ep1", "http://h/x/ep1.zip?sig=1"},
           {"r720/a.zip.b.zip", "a.zip.b.zip", "/d/Videos/a.zip.b.zip", "/d/Videos/a.b",
            "http://h/x/r720/a.zip.b.zip?sig=1"},
       }) {
    SCOPED_TRACE(c.path);
    auto file = ResolvePackFile("/d", manifestUrl, c.path);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->relative, c.relative);
    EXPECT_EQ(file->zip, std::filesystem::path(c.zip));
    EXPECT_EQ(file->extract, std::filesystem::path(c.extract));
    EXPECT_EQ(file->url, c.url);
  }
  // Some of these fail because of the extraction folder: with every ".zip" taken out, "a.zip/.zip"
  // leaves "a/" and "x/..zip" leaves "x/.", neither of which names a folder of the pack's own.
  for (const char* path : {"r720/../../evil.zip", "r720/a/../b.zip", "/abs/x.zip", "r720/.zip", "r720/a.zip/.zip",
                           "r720/x/..zip", "r720/noext", ""}) {
    SCOPED_TRACE(path);
    std::string reason;
    EXPECT_FALSE(ResolvePackFile("/d", manifestUrl, path, &reason).has_value());
    // A refusal must also fill in the reason.
    EXPECT_FALSE(reason.empty());
  }
}

TEST(PackPaths, ChunkArithmetic) {
  const std::int64_t C = BASE_CHUNK_SIZE;
  EXPECT_EQ(ChunkCount(C), 1);
  EXPECT_EQ(ChunkCount(C + 1), 2);
  EXPECT_EQ(ChunkLength(1, C + 1), 1);
  // 23 MiB is four chunks of 5 MiB and a rest of 3 MiB, so there are five chunks and chunk 4,
  // counted from 0, is the short one.
  EXPECT_EQ(ChunkCount(23 * 1024 * 1024), 5);
  EXPECT_EQ(ChunkLength(4, 23 * 1024 * 1024), 3 * 1024 * 1024);
  // The last byte is inclusive, as in a Range header: chunk 1 covers 5242880 to 10485759.
  EXPECT_EQ(ChunkLastByte(1, 23 * 1024 * 1024), 2 * C - 1);
}

TEST(PackPaths, ABitmapOfAnotherFileOrABrokenOneReadsAsEmpty) {
  auto dir = std::filesystem::temp_directory_path() / ("halfday-meta-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto meta = dir / "a.zip.meta";
  ASSERT_TRUE(SaveChunkProgress(meta, {0, 2}));
  EXPECT_EQ(LoadChunkProgress(meta, 3), (std::set<int>{0, 2}));
  EXPECT_TRUE(LoadChunkProgress(meta, 2).empty());  // chunk 2 does not exist in a 2-chunk zip
  for (const char* text : {"", "{", "[]", R"({"completedChunks":"x"})", R"({"other":[1]})", R"({"completedChunks":[-1]})"}) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the load opens it.
    std::ofstream(meta, std::ios::trunc) << text;
    EXPECT_TRUE(LoadChunkProgress(meta, 5).empty()) << text;
  }
  // With no bitmap at all, no chunk counts as fetched.
  EXPECT_TRUE(LoadChunkProgress(dir / "missing.meta", 5).empty());
  std::filesystem::remove_all(dir);
}

TEST(PackPaths, ProgressFileRoundTripsAndRefusesWrongTypes) {
  DownloadProgressData data{"r720", {"b.zip", "a.zip"}, {"a.zip"}, true};
  auto text = ProgressToJson(data);
  // The order of the members in the saved text is part of what is checked, not just their values.
  EXPECT_LT(text.find("selected_resolution"), text.find("completed"));
  auto back = ParseProgress(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->completed, data.completed);
  EXPECT_TRUE(back->completed_all);
  // Absent members take their defaults, unlike members of the wrong type, which refuse the whole
  // record.
  auto partial = ParseProgress(R"({"selected_resolution":"r360"})");
  ASSERT_TRUE(partial);
  EXPECT_TRUE(partial->completed.empty());
  EXPECT_FALSE(ParseProgress(R"({"completed":"a"})"));
  EXPECT_FALSE(ParseProgress("not json"));
}

TEST(PackPaths, ManifestParsing) {
  auto m = ParseManifest(R"({"generated_at":"x","videos":{"r720":{"resolution":720,"total_size":-5,
      "files":[{"name":"a.zip","path":"r720/a.zip","size":10}]},"r320":{"resolution":320}}})");
  ASSERT_TRUE(m && m->videos);
  const ResolutionGroup* g = m->videos->Find("r720");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->total_size, 0);  // a negative total counts as nothing
  EXPECT_EQ(g->files.at(0).path, "r720/a.zip");
  EXPECT_EQ(g->Key(), "r720");
  // The r320 group is in the text and does not fail the parse, yet looking it up finds nothing.
  EXPECT_EQ(m->videos->Find("r320"), nullptr);
  // One bad member refuses the whole manifest, not just its group.
  EXPECT_FALSE(ParseManifest(R"({"videos":{"r720":{"resolution":"high"}}})"));
  EXPECT_FALSE(ParseManifest("[]"));
}

// The manifest comes from the network and the two progress files from the data folder: a member
// of the wrong type is refused and the logged warning names its element path.
TEST(PackPaths, AFaultyManifestOrProgressIsRefusedNamingTheElementPath) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Paths count list elements from 0, so a fault in the second file is reported at files[1]. The
  // resolution 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds.
  const Case manifests[] = {
      {R"({"generated_at":5})", "generated_at: expected a string"},
      {R"({"videos":[]})", "videos: expected an object"},
      {R"({"videos":{"r720":[]}})", "videos.r720: expected an object"},
      {R"({"videos":{"r720":{"resolution":9223372036854775808}}})", "videos.r720.resolution: 9223372036854775808 is out of range"},
      {R"({"videos":{"r720":{"total_size":1.5}}})", "videos.r720.total_size: expected an integer"},
      {R"({"videos":{"r720":{"files":{}}}})", "videos.r720.files: expected a list"},
      {R"({"videos":{"r720":{"files":[{"name":"a.zip"},{"path":true}]}}})", "videos.r720.files[1].path: expected a string"},
      {R"({"videos":{"r1080":{"files":[{"size":"10"}]}}})", "videos.r1080.files[0].size: expected an integer"},
      {R"({"videos":)", "the video manifest: not valid JSON"},
  };
  for (const auto& c : manifests) {
    SCOPED_TRACE(c.text);
    // A new capture for each case, so that a warning logged by an earlier one cannot satisfy the
    // check.
    TestSupport::LogCapture log;
    EXPECT_FALSE(ParseManifest(c.text));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.expected));
  }
  const Case progress[] = {
      {R"({"selected_resolution":720})", "selected_resolution: expected a string"},
      {R"({"completed":["a.zip",1]})", "completed[1]: expected a string"},
      {R"({"unzipped":{}})", "unzipped: expected a list"},
      {R"({"completed_all":"yes"})", "completed_all: expected true or false"},
      {"[]", "The download progress is refused: expected an object"},
  };
  for (const auto& c : progress) {
    SCOPED_TRACE(c.text);
    TestSupport::LogCapture log;
    EXPECT_FALSE(ParseProgress(c.text));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.expected));
  }
  auto dir = std::filesystem::temp_directory_path() / ("halfday-meta-paths-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto meta = dir / "b.zip.meta";
  // Each bitmap is read for five chunks, so 5 is the first index out of range. 4294967296 is 2^32:
  // cut down to 32 bits it would become 0 and pass for a fetched chunk 0.
  const Case chunks[] = {
      {R"({"completedChunks":[0,"1"]})", "completedChunks[1]: expected an integer"},
      {R"({"completedChunks":[0,5]})", "completedChunks[1]: 5 is out of range (0 to 4)"},
      {R"({"completedChunks":[4294967296]})", "completedChunks[0]: 4294967296 is out of range"},
      {R"({"chunks":[]})", "completedChunks: is missing"},
  };
  for (const auto& c : chunks) {
    SCOPED_TRACE(c.text);
    std::ofstream(meta, std::ios::trunc) << c.text;
    TestSupport::LogCapture log;
    // The valid 0 beside a bad element is dropped as well: the chunks are fetched again rather
    // than half the bitmap believed.
    EXPECT_TRUE(LoadChunkProgress(meta, 5).empty());
    // The warning must name the file too, as there is one bitmap for each zip.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "b.zip.meta"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.expected));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Halfday::DownloadVideo
