/*
 * Checks the file helpers against real files in throwaway folders: what counts as existing, what
 * may be removed or emptied, how a byte run is copied into another file, and how an open file
 * reports failure. Put and Get use standard streams, so contents are set up and read back without
 * the code under test. Symlink targets that must stay unharmed live in a second folder. Several
 * failing calls must also name the path in their error text.
 */
#include "engine/files/FileSystem.h"
#include "engine/files/OpenFile.h"
#include "tests/engine/files/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {
namespace fs = std::filesystem;
using namespace Engine::Files;
using TestSupport::TempFolder;

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string Get(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The i / 4099 term shifts the 26-letter cycle by one every 4099 bytes, so data taken from a wrong
// offset is unlikely to match by chance. Index 0 gives 'a', 1 gives 'h', and 4099 gives (28693 +
// 1) % 26 = 16, 'q', where the plain cycle would give 'p'.
std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 4099) % 26);
  return s;
}

// Exists looks at the entry itself, so a dangling link exists. SizeOf follows links, so "link"
// gives its target's 5 bytes; -1 means no regular file was reached, which keeps folders and
// missing names apart from an empty file's 0.
TEST(FileSystem, ExistsAndSizeOfEveryKindOfEntry) {
  TempFolder dir;
  Put(dir / "file", "12345");
  Put(dir / "empty", "");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_symlink(dir / "missing", dir / "dangling");
  fs::create_symlink(dir / "folder", dir / "folderLink");
  struct Case {
    const char* name;
    bool exists;
    std::int64_t size;
  } cases[] = {{"file", true, 5},      {"empty", true, 0},     {"folder", true, -1}, {"link", true, 5},
               {"dangling", true, -1}, {"folderLink", true, -1}, {"missing", false, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(Exists(dir / c.name), c.exists) << c.name;
    EXPECT_EQ(SizeOf(dir / c.name), c.size) << c.name;
  }
}

TEST(FileSystem, RemoveQuietlyTakesFilesAndLinksAndLeavesFullFolders) {
  TempFolder dir, outside;
  Put(dir / "file", "x");
  Put(outside / "target", "kept");
  fs::create_symlink(outside / "target", dir / "link");
  fs::create_directories(dir / "full/inner");
  // "full" still holds a folder, so it must survive, and "missing" must be passed over without an
  // exception ending the loop.
  for (const char* name : {"file", "link", "full", "missing"}) RemoveQuietly(dir / name);
  EXPECT_FALSE(Exists(dir / "file"));
  EXPECT_FALSE(Exists(dir / "link"));
  EXPECT_EQ(Get(outside / "target"), "kept");
  EXPECT_TRUE(IsDirectory(dir / "full/inner"));
}

TEST(FileSystem, CreateEmptyEmptiesAFileButNeverWritesThroughASymlink) {
  TempFolder dir, outside;
  Put(dir / "zip", "old bytes");
  ASSERT_TRUE(CreateEmpty(dir / "zip"));
  EXPECT_EQ(SizeOf(dir / "zip"), 0);
  ASSERT_TRUE(CreateEmpty(dir / "new"));
  EXPECT_EQ(SizeOf(dir / "new"), 0);

  Put(outside / "victim", "untouched");
  fs::create_symlink(outside / "victim", dir / "link");
  std::string error;
  EXPECT_FALSE(CreateEmpty(dir / "link", &error));
  EXPECT_NE(error.find((dir / "link").string()), std::string::npos) << error;
  EXPECT_EQ(Get(outside / "victim"), "untouched");
  EXPECT_FALSE(CreateEmpty(dir / "no/such/folder/x", &error));
}

// A run copied into a file at its offset leaves the bytes around it, whether the kernel copies
// (same file system) or the copy falls back to reads and writes (another one, where there is).
TEST(FileSystem, CopyRangeSyncedPutsTheRunAtItsOffsetAndKeepsTheRest) {
  TempFolder dir;
  std::vector<fs::path> sourceFolders{dir.Path()};
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec)) sourceFolders.push_back("/dev/shm");
  // The 3 MiB run goes in at 1 MiB of a 5 MiB file, so 1 MiB of dots must remain on each side.
  const std::string run = Pattern(3 << 20), zip(5 << 20, '.');
  for (const auto& folder : sourceFolders) {
    SCOPED_TRACE(folder.string());
    // The temporary folder's unique name is reused here because /dev/shm is shared with other
    // processes.
    const fs::path temp = folder / ("halfday-run-" + fs::path(dir.Path()).filename().string());
    // The 19 extra bytes show that the copy stops at the requested length, not at the source's
    // end. They are also too few for the later request of 1000 bytes beyond the run.
    Put(temp, run + "tail beyond the run");
    Put(dir / "zip", zip);
    std::string error;
    ASSERT_TRUE(CopyRangeSynced(temp, dir / "zip", 1 << 20, run.size(), &error)) << error;
    std::string expected = zip;
    expected.replace(1 << 20, run.size(), run);
    EXPECT_EQ(Get(dir / "zip"), expected);
    // Into a missing file, past its end: the gap reads as zeros.
    ASSERT_TRUE(CopyRangeSynced(temp, dir / "fresh", 10, 5, &error)) << error;
    EXPECT_EQ(Get(dir / "fresh"), std::string(10, '\0') + run.substr(0, 5));
    // A source shorter than the run fails and names it.
    EXPECT_FALSE(CopyRangeSynced(temp, dir / "zip", 0, run.size() + 1000, &error));
    EXPECT_NE(error.find(temp.string()), std::string::npos) << error;
    // A source in /dev/shm lies outside dir, so dir's destructor would not remove it.
    RemoveQuietly(temp);
  }
  std::string error;
  EXPECT_FALSE(CopyRangeSynced(dir / "missing", dir / "zip", 0, 1, &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(OpenFile, AWriteThatFailsSaysSoWithThePath) {
  std::error_code ec;
  if (!fs::exists("/dev/full", ec)) GTEST_SKIP() << "no /dev/full";
  // This device opens normally and refuses writes for lack of space, so the failure comes from
  // Write and not from Open.
  OpenFile full = OpenFile::Open("/dev/full", OpenFile::Mode::Update);
  ASSERT_TRUE(full.IsOpen());
  std::string error;
  EXPECT_FALSE(full.Write("bytes", &error));
  EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
}

TEST(OpenFile, OpenFailuresAndMovedFilesAreHandled) {
  TempFolder dir;
  std::string error;
  OpenFile missing = OpenFile::Open(dir / "missing", OpenFile::Mode::Read, &error);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_NE(error.find("missing"), std::string::npos) << error;

  OpenFile out = OpenFile::Open(dir / "out", OpenFile::Mode::Replace, &error);
  ASSERT_TRUE(out.IsOpen()) << error;
  OpenFile moved = std::move(out);
  EXPECT_FALSE(out.IsOpen());
  ASSERT_TRUE(moved.Write("abc", &error)) << error;
  EXPECT_EQ(moved.Size(), 3);
  // Sync comes before Close because it needs the file still open; && skips Close if Sync fails.
  ASSERT_TRUE(moved.Sync(&error) && moved.Close(&error)) << error;
  EXPECT_EQ(Get(dir / "out"), "abc");
}

}  // namespace
