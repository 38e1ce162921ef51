/*
 * Checks ZipReader against archives that each test builds in its own temporary folder, so the
 * tests share no state. Entries are addressed by index, in the order they were given to MakeZip; a
 * change to an entry list must be carried into the indices used below it. The damaged archives
 * start as good ones from MakeZip and are altered as raw bytes before ZipReader opens them.
 * Results are compared with the data that went in, either through a file written by ExtractTo or
 * through a string filled by ReadAll.
 */
#include "engine/zip/ZipReader.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/engine/zip/ZipFixtures.h"

#include <gtest/gtest.h>

namespace {
namespace fs = std::filesystem;
using Engine::ZipReader;
using TestSupport::MakeZip;
using TestSupport::Pattern;
using TestSupport::ReadWhole;
using TestSupport::TempFolder;
using Kind = TestSupport::ZipFixtureEntry;

TEST(ZipReader, ListsEntriesWithSizesAndKinds) {
  TempFolder dir;
  const std::string big = Pattern(300000, 'a');
  MakeZip(dir / "a.zip", {{"stored.txt", "hello"},
                          {"d/", "", Kind::Folder},
                          {"d/deflated.bin", big, Kind::File, true},
                          {"link", "/etc/passwd", Kind::Symlink}});
  std::string error;
  auto zip = ZipReader::Open(dir / "a.zip", &error);
  ASSERT_TRUE(zip) << error;
  ASSERT_EQ(zip->EntryCount(), 4u);
  // One row per entry, in archive order. A symlink's size is the length of its target:
  // "/etc/passwd" has 11 characters.
  struct Expected {
    const char* name;
    std::uint64_t size;
    bool folder, symlink;
  } expected[] = {{"stored.txt", 5, false, false},
                  {"d/", 0, true, false},
                  {"d/deflated.bin", big.size(), false, false},
                  {"link", 11, false, true}};
  for (std::uint64_t i = 0; i < 4; ++i) {
    auto entry = zip->Entry(i, &error);
    ASSERT_TRUE(entry) << error;
    EXPECT_EQ(entry->Index, i);
    EXPECT_EQ(entry->Name, expected[i].name);
    EXPECT_EQ(entry->Size, expected[i].size) << entry->Name;
    EXPECT_EQ(entry->IsDirectory, expected[i].folder) << entry->Name;
    EXPECT_EQ(entry->IsSymlink, expected[i].symlink) << entry->Name;
  }
  // Only the deflated entry is compared, since it is the one whose data must shrink.
  EXPECT_LT(zip->Entry(2)->CompressedSize, big.size());
  // Valid indices are 0 to 3, so 4 is the first one past the end; it must give an empty result and
  // a filled error.
  EXPECT_FALSE(zip->Entry(4, &error));
  EXPECT_FALSE(error.empty());
}

TEST(ZipReader, ExtractsExactBytesOverALongerFile) {
  TempFolder dir;
  const std::string stored = Pattern(2500000, 'A'), deflated = Pattern(1234567, 'k');
  MakeZip(dir / "a.zip", {{"s.bin", stored}, {"z.bin", deflated, Kind::File, true}, {"empty", ""}});
  auto zip = ZipReader::Open(dir / "a.zip");
  ASSERT_TRUE(zip);
  for (std::size_t block : {std::size_t{4096}, ZipReader::DefaultBlockSize}) {
    // The old content is longer than both entries (3000000 bytes against 2500000 and 1234567).
    // Each extraction also writes less than the one before it, down to 0 bytes, so a destination
    // that is not cut to size would keep a tail and fail the comparison.
    TestSupport::WriteWhole(dir / "out", std::string(3000000, '#'));
    std::string error;
    ASSERT_TRUE(zip->ExtractTo(0, dir / "out", &error, false, block)) << error;
    EXPECT_EQ(ReadWhole(dir / "out"), stored);
    ASSERT_TRUE(zip->ExtractTo(1, dir / "out", &error, true, block)) << error;
    EXPECT_EQ(ReadWhole(dir / "out"), deflated);
    ASSERT_TRUE(zip->ExtractTo(2, dir / "out", &error, false, block)) << error;
    EXPECT_EQ(fs::file_size(dir / "out"), 0u);
  }
}

TEST(ZipReader, StoredEntriesReadTheSameBehindAnArchiveComment) {
  TempFolder dir;
  const std::string a = Pattern(5 << 20, 'a'), b = Pattern(777, 'b');
  MakeZip(dir / "a.zip", {{"a.bin", a}, {"dir/", "", Kind::Folder}, {"b.bin", b}, {"empty", ""}});
  // A comment after the end record, holding the end record's own signature.
  std::string whole = ReadWhole(dir / "a.zip");
  const std::string comment = std::string("PK\x05\x06", 4) + " looks like an end record but is a comment";
  // Without a comment the end record is 22 bytes long and closes the file, so its signature must
  // sit exactly 22 bytes before the end. The length patch below relies on this.
  ASSERT_EQ(whole.compare(whole.size() - 22, 4, "PK\x05\x06"), 0);
  // The record's last two bytes hold the comment length, low byte first. Only the low byte is
  // written and the high one stays 0, so the comment must stay under 256 bytes; it has 46.
  whole[whole.size() - 2] = static_cast<char>(comment.size());
  TestSupport::WriteWhole(dir / "a.zip", whole + comment);

  auto zip = ZipReader::Open(dir / "a.zip");
  ASSERT_TRUE(zip);
  std::string bytes, error;
  ASSERT_TRUE(zip->ReadAll(0, bytes, &error)) << error;
  EXPECT_EQ(bytes, a);
  // The same string is reused with shorter data each time, so bytes left from the previous read
  // would show. Index 1 is the folder and is skipped.
  ASSERT_TRUE(zip->ReadAll(2, bytes, &error)) << error;
  EXPECT_EQ(bytes, b);
  ASSERT_TRUE(zip->ReadAll(3, bytes, &error)) << error;
  EXPECT_EQ(bytes, "");
}

TEST(ZipReader, NeverWritesThroughASymlinkAtTheDestination) {
  TempFolder dir, outside;
  TestSupport::WriteWhole(outside / "victim", "untouched");
  fs::create_symlink(outside / "victim", dir / "out");
  MakeZip(dir / "a.zip", {{"x", "payload"}});
  auto zip = ZipReader::Open(dir / "a.zip");
  ASSERT_TRUE(zip);
  std::string error;
  EXPECT_FALSE(zip->ExtractTo(0, dir / "out", &error));
  // The message must name the refused destination, not just report a failure.
  EXPECT_NE(error.find((dir / "out").string()), std::string::npos) << error;
  EXPECT_EQ(ReadWhole(outside / "victim"), "untouched");
}

TEST(ZipReader, ChecksumErrorAnywhereInTheDataFailsTheRead) {
  // The mismatch is only known once the last byte is read: a flipped last byte must fail too.
  const std::string data = Pattern(3 << 20, 'c');
  // The block sizes cover three layouts of the 3 MiB entry: many small blocks, exactly three
  // blocks of 1 MiB, and a single block larger than the whole entry.
  struct Case {
    std::size_t at, block;
  } cases[] = {{0, 4096}, {data.size() / 2, 4096}, {data.size() - 1, 4096}, {data.size() - 1, 1 << 20},
               {data.size() - 1, 8 << 20}};
  for (auto& c : cases) {
    TempFolder dir;
    MakeZip(dir / "a.zip", {{"ok.txt", "fine"}, {"video.bin", data}});
    std::string marker = data.substr(c.at >= 16 ? c.at - 15 : c.at, 16);
    std::string flipped = marker;
    flipped[c.at >= 16 ? 15 : 0] ^= 0x20;
    TestSupport::PatchZip(dir / "a.zip", marker, flipped);
    auto zip = ZipReader::Open(dir / "a.zip");
    ASSERT_TRUE(zip);
    std::string error, bytes;
    EXPECT_FALSE(zip->ExtractTo(1, dir / "out", &error, false, c.block)) << c.at << "/" << c.block;
    EXPECT_NE(error.find("CRC"), std::string::npos) << error;
    EXPECT_FALSE(zip->ReadAll(1, bytes));
    // A failed entry must not spoil the reader: the same object still reads the undamaged entry
    // after two failures.
    EXPECT_TRUE(zip->ReadAll(0, bytes));
    EXPECT_EQ(bytes, "fine");
  }
}

TEST(ZipReader, BrokenArchivesGiveErrorsNotCrashes) {
  TempFolder dir;
  MakeZip(dir / "good.zip", {{"a.txt", Pattern(100000, 'x')}, {"b.txt", "b"}});
  std::string whole = ReadWhole(dir / "good.zip");
  TestSupport::WriteWhole(dir / "text.zip", "this is not a zip");
  // The first entry is stored and takes up nearly the whole file, so half the length ends inside
  // its data and the central directory at the end is lost.
  TestSupport::WriteWhole(dir / "cut.zip", whole.substr(0, whole.size() / 2));
  TestSupport::WriteWhole(dir / "empty.zip", "");
  // Two outcomes pass: Open refuses with an error that contains the file name, or it succeeds and
  // no listed entry can be read.
  for (const char* name : {"missing.zip", "text.zip", "cut.zip", "empty.zip"}) {
    std::string error;
    auto zip = ZipReader::Open(dir / name, &error);
    if (!zip) {
      EXPECT_NE(error.find(name), std::string::npos) << error;
      continue;
    }
    // An archive libzip accepts as empty is fine; it must not offer entries it cannot read.
    std::string bytes;
    for (std::uint64_t i = 0; i < zip->EntryCount(); ++i) EXPECT_FALSE(zip->ReadAll(i, bytes)) << name;
  }
  // The intact archive beside them still reads.
  std::string bytes;
  auto good = ZipReader::Open(dir / "good.zip");
  ASSERT_TRUE(good && good->ReadAll(1, bytes));
  EXPECT_EQ(bytes, "b");
}

}  // namespace
