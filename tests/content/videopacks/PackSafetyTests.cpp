// Outside input that must not write outside "Videos" or loop forever: manifest paths, archive
// entries, damaged archives.
#include "tests/content/videopacks/PackTestSupport.h"

namespace PackTests {
namespace {

using TestSupport::ReadWhole;
using TestSupport::ZipFixtureEntry;

class PackSafetyTest : public PackFixture {};

// One bad path refuses the whole group: r720/good.zip, valid in itself, is not fetched either. The
// four paths climb out with "..", name no file, climb with backslashes and hold an empty segment.
TEST_F(PackSafetyTest, AManifestPathThatLeavesVideosStopsThePassBeforeAnyRequest) {
  for (const char* path : {"r720/../../evil.zip", "r720/", "r720/a\\..\\..\\evil.zip", "r720//abs.zip"}) {
    SCOPED_TRACE(path);
    std::vector<PackSpec> packs{Pack("r720/good.zip", 1000, 31)};
    // WritePacks assigns the r720 group anew, so the bad entry of the previous path is gone before
    // the next one is appended.
    WritePacks(packs);
    manifest["videos"]["r720"]["files"].push_back({{"name", "evil.zip"}, {"path", path}, {"size", 10}});
    // WritePacks has already saved the manifest without the bad entry, so it has to be saved again
    // after the change.
    TestSupport::WriteWhole(serverRoot / "videos_zip_manifest.json", manifest.dump());
    TestSupport::LogCapture log;
    // All four paths share one server and one runtime, so requests are compared with a count taken
    // here and the events of the previous path are dropped.
    const auto before = server->Requests().size();
    events.clear();
    ChooseAndRun();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, std::string("Download failed: ") + path + " - invalid path"));
    EXPECT_FALSE(Saw("downloaded"));
    EXPECT_EQ(server->Requests().size(), before + 1);  // the manifest only
    EXPECT_EQ(FilesUnder(root), (std::vector<std::string>{"data/downloaded_files.json", "server/r720/good.zip",
                                                          "server/videos_zip_manifest.json"}));
  }
}

// Unlike a bad manifest path, a bad entry costs only itself: the pass completes and dir/ok.txt is
// unpacked.
TEST_F(PackSafetyTest, ArchiveEntriesThatLeaveTheirFolderAreSkipped) {
  std::vector<PackSpec> packs{PackSpec{"r720/slip.zip",
                                       {{"../outside.txt", "x"},
                                        {"/abs.txt", "x"},
                                        {"a/../../up.txt", "x"},
                                        {"link", "/etc/passwd", ZipFixtureEntry::Symlink},
                                        {"dir/", "", ZipFixtureEntry::Folder},
                                        {"dir/ok.txt", "fine"}}}};
  WritePacks(packs);
  TestSupport::LogCapture log;
  ChooseAndRun();
  EXPECT_TRUE(Saw("completed")) << handle->LastStopReason();
  for (const char* name : {"../outside.txt", "/abs.txt", "a/../../up.txt", "link"})
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, std::string("Skipping suspicious entry: ") + name)) << name;
  // The folder takes the zip's name without its extension, so slip.zip unpacks into Videos/slip.
  // Had "../outside.txt" been followed from there, it would show up here as Videos/outside.txt.
  EXPECT_EQ(FilesUnder(root / "data"), (std::vector<std::string>{"Videos/slip/dir/ok.txt", "downloaded_files.json"}));
  EXPECT_EQ(FilesUnder(root).size(), 4u);  // and the two server files: nothing beside the data folder
}

TEST_F(PackSafetyTest, ADamagedPackIsDeletedAndFetchedAgainOnTheNextPass) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  };
  // The first damage replaces the whole file; the second swaps a text for one of equal length, so
  // the archive keeps its layout and only the checksum of the entry disagrees.
  std::vector<Case> cases{
      {"not a zip", [](const fs::path& zip) { TestSupport::WriteWhole(zip, std::string(4000, 'z')); }},
      {"entry data changed (CRC)", [](const fs::path& zip) { TestSupport::PatchZip(zip, "PAYLOAD-A", "PAYLOAD-B"); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The runtime goes before its folders are removed, and the new server must exist before
    // StartRuntime, which takes the manifest address from it.
    StopRuntime();
    fs::remove_all(dataDir);
    fs::remove_all(serverRoot);
    server = std::make_unique<TestSupport::TestHttpServer>(serverRoot);
    StartRuntime();
    std::vector<PackSpec> packs{PackSpec{"r720/bad.zip", {{"clip.mp4", "PAYLOAD-A" + SeededBytes(32, 3000)}}}};
    WritePacks(packs);
    const std::string good = ReadWhole(serverRoot / packs[0].path);
    c.damage(serverRoot / packs[0].path);
    // The listed size follows the damaged file, so it agrees with what is served and the fault can
    // only be found in the archive itself.
    manifest["videos"]["r720"]["files"][0]["size"] = fs::file_size(serverRoot / packs[0].path);
    TestSupport::WriteWhole(serverRoot / "videos_zip_manifest.json", manifest.dump());
    TestSupport::LogCapture log;
    ChooseAndRun();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "ZIP file corrupted! Deleting..."));
    EXPECT_FALSE(Saw("completed"));
    EXPECT_FALSE(fs::exists(ZipOf("bad.zip")));
    EXPECT_FALSE(fs::exists(ZipOf("bad.zip.meta")));
    // With the zip, its .meta file and the completed entry all absent, nothing marks the pack as
    // done.
    EXPECT_TRUE(Progress().completed.empty());
    // The server is mended: the next menu entry fetches the pack again and finishes.
    TestSupport::WriteWhole(serverRoot / packs[0].path, good);
    manifest["videos"]["r720"]["files"][0]["size"] = good.size();
    TestSupport::WriteWhole(serverRoot / "videos_zip_manifest.json", manifest.dump());
    events.clear();
    // No ConfirmResolution is needed this time: the choice made in the first pass still holds. The
    // events were cleared, so "completed" can only come from this pass.
    handle->CheckVideoProgress();
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(Saw("completed")) << handle->LastStopReason();
    EXPECT_EQ(ReadWhole(VideosDir() / "bad/clip.mp4"), packs[0].entries[0].Data);
  }
}

}  // namespace
}  // namespace PackTests
