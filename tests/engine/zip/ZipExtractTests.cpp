/*
 * Packs small archives, extracts them into a target folder beside the zip, and compares the fault
 * and entry in the result, the files left on disk, and what the log or the step callback reported.
 * The order of the entries matters: a fault ends the extraction, so what came before it stays and
 * what follows is missing. Damage is done to the finished archive, whose recorded checksums then
 * still describe the good content.
 */
#include "engine/zip/ZipExtract.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/engine/zip/ZipFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
namespace fs = std::filesystem;
using Engine::ExtractArchive;
using Engine::ExtractFault;
using Engine::ExtractOptions;
using Engine::ZipReader;
using TestSupport::MakeZip;
using TestSupport::Pattern;
using TestSupport::ReadWhole;
using TestSupport::TempFolder;
using TestSupport::TreeOf;
using Kind = TestSupport::ZipFixtureEntry;
using Tree = std::vector<std::string>;

// A failed open is recorded as a test failure and null comes back. Callers dereference the result
// at once, so this is for archives that must open; one that may not is opened with ZipReader::Open
// directly.
std::unique_ptr<ZipReader> OpenZip(const fs::path& path) {
  std::string error;
  auto zip = ZipReader::Open(path, &error);
  EXPECT_TRUE(zip) << error;
  return zip;
}

// One unsafe entry between two good ones, under each policy: refused, the extraction stops there
// (the entry before stays); skipped, with a warning, the one after is extracted too. The zip
// lies beside the target, so anything written outside the target shows in the folder's tree.
TEST(ExtractArchive, UnsafeEntriesAreRefusedOrSkippedAndNothingLandsOutsideTheTarget) {
  struct Case {
    Kind entry;
    const char* reason;  // part of a refusal's error
  } cases[] = {
      {{"../evil", "evil"}, "leaves"},
      {{"a/../../evil", "evil"}, "leaves"},
      {{"/tmp/halfday-extract-evil", "evil"}, "absolute"},
      {{"a/..", "evil"}, "place of its folder"},
      {{"link", "../../outside", Kind::Symlink}, "symbolic link"},
  };
  for (const auto& c : cases) {
    for (auto policy : {ExtractOptions::Names::Refuse, ExtractOptions::Names::Skip}) {
      const bool skip = policy == ExtractOptions::Names::Skip;
      SCOPED_TRACE(c.entry.Name + (skip ? " skipped" : " refused"));
      TempFolder dir;
      MakeZip(dir / "a.zip", {{"first.txt", "1"}, c.entry, {"d/last.txt", "3"}});
      auto zip = OpenZip(dir / "a.zip");
      ExtractOptions options;
      options.UnsafeNames = policy;
      // Links have an option of their own, so both options are set from the one policy and the
      // loop covers names and links alike.
      options.SymlinkEntries = skip ? ExtractOptions::Symlinks::Skip : ExtractOptions::Symlinks::Refuse;
      TestSupport::LogCapture log;
      auto result = ExtractArchive(*zip, dir / "target", options);
      if (skip) {
        EXPECT_TRUE(result.Ok()) << result.Error;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Skipping suspicious entry: " + c.entry.Name));
        EXPECT_EQ(TreeOf(dir.Path()), (Tree{"a.zip", "target/", "target/d/", "target/d/last.txt", "target/first.txt"}));
      } else {
        EXPECT_EQ(result.Fault, ExtractFault::Refused);
        EXPECT_EQ(result.Entry, c.entry.Name);
        EXPECT_NE(result.Error.find(c.reason), std::string::npos) << result.Error;
        // No `target/a/` appears for `a/..` or `a/../../evil`: the name is judged before a folder
        // is made for it.
        EXPECT_EQ(TreeOf(dir.Path()), (Tree{"a.zip", "target/", "target/first.txt"}));
      }
      // An absolute name would land outside this test's folder altogether, where the tree
      // comparisons above cannot see it.
      EXPECT_FALSE(fs::exists("/tmp/halfday-extract-evil"));
    }
  }
}

TEST(ExtractArchive, SymlinkEntriesAsFilesHoldTheLinkText) {
  TempFolder dir;
  MakeZip(dir / "a.zip", {{"link", "/etc/passwd", Kind::Symlink}});
  ExtractOptions options;
  options.SymlinkEntries = ExtractOptions::Symlinks::AsFile;
  auto result = ExtractArchive(*OpenZip(dir / "a.zip"), dir / "target", options);
  ASSERT_TRUE(result.Ok()) << result.Error;
  // Checked before the content because opening a file follows links: a real link would give the
  // text of the file it points to.
  EXPECT_FALSE(fs::is_symlink(dir / "target/link"));
  EXPECT_EQ(ReadWhole(dir / "target/link"), "/etc/passwd");
}

// Damage in an entry's data is the archive's fault wherever it sits, in stored data read by
// the kernel copy (small, and large enough for the checksum's own thread) and in deflated
// data; the file it would replace keeps its old content, no temporary is left, and the
// entries after it are not extracted.
TEST(ExtractArchive, DamagedDataIsTheArchivesFaultAndLeavesTheOldFile) {
  const std::string small = Pattern(100000, 'c'), large = Pattern(6 << 20, 'e');
  struct Case {
    const std::string* data;
    // Offset into the plain data. The deflated case damages a fixed place instead and uses this
    // for the trace only.
    std::size_t at;
    bool deflate;
  } cases[] = {{&small, 0, false},           {&small, small.size() / 2, false}, {&small, small.size() - 1, false},
               {&large, 0, false},           {&large, large.size() / 2, false}, {&large, large.size() - 1, false},
               {&small, small.size() / 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.data->size() << " bytes, flipped at " << c.at << (c.deflate ? " deflated" : ""));
    TempFolder dir;
    MakeZip(dir / "a.zip", {{"before.txt", "before"}, {"video.bin", *c.data}, {"after.txt", "after"}});
    if (c.deflate) {
      // Deflated data holds no run of the plain bytes: the damage goes into the compressed ones.
      MakeZip(dir / "a.zip", {{"before.txt", "before"}, {"video.bin", *c.data, Kind::File, true}, {"after.txt", "after"}});
      std::string whole = ReadWhole(dir / "a.zip");
      // The first match is the name in the local header, since the central directory comes after
      // the data. Adding 9 passes the name, and 200 more lands inside the compressed bytes,
      // provided the deflated stream is longer than that; a much smaller `small` could put the
      // damage in a later record.
      const std::size_t dataAt = whole.find("video.bin") + 9 + 200;
      // XOR with a value other than zero changes the byte whatever it was.
      whole[dataAt] = static_cast<char>(whole[dataAt] ^ 0x55);
      TestSupport::WriteWhole(dir / "a.zip", whole);
    } else {
      TestSupport::FlipStoredByte(dir / "a.zip", *c.data, c.at);
    }
    fs::create_directories(dir / "target");
    TestSupport::WriteWhole(dir / "target/video.bin", "old video");
    auto result = ExtractArchive(*OpenZip(dir / "a.zip"), dir / "target");
    EXPECT_EQ(result.Fault, ExtractFault::Archive) << result.Error;
    EXPECT_EQ(result.Entry, "video.bin");
    EXPECT_FALSE(result.Error.empty());
    EXPECT_EQ(ReadWhole(dir / "target/video.bin"), "old video");
    EXPECT_EQ(TreeOf(dir / "target"), (Tree{"before.txt", "video.bin"}));
  }
}

// A cut that loses data loses the directory at the end too: the archive does not open. A cut
// that only shortens the end record may open; then each file comes out whole or not at all.
TEST(ExtractArchive, ACutArchiveGivesWholeFilesOrAnArchiveFault) {
  TempFolder dir;
  const std::string a = Pattern(200000, 'x');
  MakeZip(dir / "good.zip", {{"a.txt", a}, {"b.txt", "b"}});
  const std::string whole = ReadWhole(dir / "good.zip");
  for (std::size_t keep : {whole.size() - 1, whole.size() - 30, whole.size() / 2, std::size_t{10}}) {
    SCOPED_TRACE(keep);
    // Files from the previous length would otherwise pass for results of this one.
    fs::remove_all(dir / "target");
    TestSupport::WriteWhole(dir / "cut.zip", whole.substr(0, keep));
    auto zip = ZipReader::Open(dir / "cut.zip");
    // A zip's end record takes 22 bytes when it has no comment. Losing 1 byte stays within it, so
    // opening may succeed; losing 30 already cuts into the directory before it, and keeping half
    // or 10 bytes loses far more.
    if (keep < whole.size() - 22) {
      EXPECT_FALSE(zip);
    }
    if (!zip) continue;
    auto result = ExtractArchive(*zip, dir / "target");
    if (!result.Ok()) {
      EXPECT_EQ(result.Fault, ExtractFault::Archive) << result.Error;
    }
    for (auto [name, data] : {std::pair{"a.txt", a}, std::pair{"b.txt", std::string("b")}}) {
      if (fs::exists(dir / "target" / name)) {
        EXPECT_EQ(ReadWhole(dir / "target" / name), data) << name;
      }
    }
    for (const auto& path : TreeOf(dir / "target")) EXPECT_EQ(path.find(".part"), std::string::npos) << path;
  }
}

TEST(ExtractArchive, WhatCannotBeWrittenIsAWriteFaultAndLeavesNoTemporary) {
  struct Case {
    const char* name;
    const char* blocker;   // made in the target before the extraction
    bool blockerIsFolder;
  } cases[] = {
      {"a folder where the file goes", "data.bin", true},
      {"a file where a folder goes", "d", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    MakeZip(dir / "a.zip", {{"data.bin", Pattern(3 << 20, 'w')}, {"d/x.txt", "x"}});
    fs::create_directories(dir / "target");
    // The `inner` folder keeps the blocker from being empty, so neither a rename onto it nor a
    // plain remove can clear the way for the file.
    if (c.blockerIsFolder)
      fs::create_directories(dir / "target" / c.blocker / "inner");
    else
      TestSupport::WriteWhole(dir / "target" / c.blocker, "a file");
    auto result = ExtractArchive(*OpenZip(dir / "a.zip"), dir / "target");
    // Write and not Archive: the zip is intact, and a caller can tell a blocked target from a
    // damaged archive.
    EXPECT_EQ(result.Fault, ExtractFault::Write) << result.Error;
    EXPECT_FALSE(result.Error.empty());
    for (const auto& path : TreeOf(dir / "target")) EXPECT_EQ(path.find(".part"), std::string::npos) << path;
  }
}

TEST(ExtractArchive, NeverWritesThroughASymlinkAtTheTemporaryOrTheDestination) {
  TempFolder dir, outside;
  TestSupport::WriteWhole(outside / "victim", "untouched");
  MakeZip(dir / "a.zip", {{"a.txt", "new a"}, {"b.txt", "new b"}});
  fs::create_directories(dir / "target");
  // The temporary for a.txt is named with a dot, the name and `.part`. If it were opened through
  // the link planted here, the new content would end up in `victim`.
  fs::create_symlink(outside / "victim", dir / "target/.a.txt.part");
  fs::create_symlink(outside / "victim", dir / "target/b.txt");
  auto result = ExtractArchive(*OpenZip(dir / "a.zip"), dir / "target");
  ASSERT_TRUE(result.Ok()) << result.Error;
  EXPECT_EQ(ReadWhole(outside / "victim"), "untouched");
  EXPECT_EQ(TreeOf(dir / "target"), (Tree{"a.txt", "b.txt"}));
  // This alone would also hold after a write through the link; together with the unchanged
  // `victim` it shows that a file has replaced the link.
  EXPECT_EQ(ReadWhole(dir / "target/b.txt"), "new b");
}

TEST(ExtractArchive, KeepExistingLeavesFilesAndReportsEveryEntryHandled) {
  TempFolder dir;
  MakeZip(dir / "a.zip",
          {{"a.txt", "new a"}, {"d/", "", Kind::Folder}, {"d/b.txt", "new b"}, {"dangling", "z"}, {"../x", "x"}});
  fs::create_directories(dir / "target");
  TestSupport::WriteWhole(dir / "target/a.txt", "mine");
  // The link points to nothing, so a check that follows links would call the place free. The link
  // itself has to count as existing.
  fs::create_symlink("nowhere", dir / "target/dangling");
  ExtractOptions options;
  options.KeepExisting = true;
  options.UnsafeNames = ExtractOptions::Names::Skip;
  options.Sync = true;
  options.TemporarySuffix = ".unzipping";
  std::vector<std::tuple<std::uint64_t, std::uint64_t, bool>> steps;
  TestSupport::LogCapture log;
  auto result = ExtractArchive(*OpenZip(dir / "a.zip"), dir / "target", options,
                               [&](const Engine::ExtractStep& s) { steps.emplace_back(s.Handled, s.Total, s.Written); });
  ASSERT_TRUE(result.Ok()) << result.Error;
  EXPECT_EQ(ReadWhole(dir / "target/a.txt"), "mine");
  EXPECT_EQ(ReadWhole(dir / "target/d/b.txt"), "new b");
  EXPECT_TRUE(fs::is_symlink(dir / "target/dangling"));
  // Each entry gives one step, and the flag is true just for the file written. In order: a.txt
  // kept, the folder d/, d/b.txt written, dangling kept, ../x skipped. Skipped entries count too,
  // so the first number reaches the total of 5.
  EXPECT_EQ(steps, (std::vector<std::tuple<std::uint64_t, std::uint64_t, bool>>{
                       {1, 5, false}, {2, 5, false}, {3, 5, true}, {4, 5, false}, {5, 5, false}}));
}

}  // namespace
