/*
 * Unpacks small archives into a temporary folder and compares the resulting tree, file contents,
 * log and progress calls with what is expected. SetUp builds one mixed archive with plain entries,
 * entries whose paths lead out of the target, a link and a name holding a NUL; most tests unzip it
 * under different conditions. Extraction goes entry by entry: one that leaves the target is
 * skipped with a warning and the run still succeeds, whereas a corrupt one ends the run with false
 * and keeps what was unpacked before it.
 */
#include "core/qor/QorUtils.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/engine/zip/ZipFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>

namespace {
namespace fs = std::filesystem;
using Engine::LogLevel;
using Qor::QorUtils;
using TestSupport::MakeZip;
using TestSupport::ReadWhole;
using TestSupport::TempFolder;
using Kind = TestSupport::ZipFixtureEntry;

// Every path below folder, relative, folders marked with "/" and symlinks with "@".
std::set<std::string> Tree(const fs::path& folder) {
  std::set<std::string> out;
  // The iterator does not descend into folder links by default, so a link is listed but not what
  // it points to.
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    auto rel = it->path().lexically_relative(folder).string();
    // The link test comes first because is_directory follows links and would mark a link to a
    // folder with "/".
    out.insert(rel + (it->is_symlink() ? "@" : it->is_directory() ? "/" : ""));
  }
  return out;
}

struct Progress {
  std::vector<std::pair<int, int>> calls;
  QorUtils::UnzipProgress Callback() {
    // The callback holds a pointer to this object, which must outlive the unzip call and stay
    // where it is.
    return [this](int k, int n) { calls.emplace_back(k, n); };
  }
};

class UnzipFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Eleven entries in a fixed order, since progress is checked by position. d/e/ has no entry of
    // its own, so that folder must come from the nested file's path. The nulX name is patched to
    // one of the same length, which keeps the lengths stored in the archive true.
    MakeZip(dir / "mixed.zip", {{"top.txt", "top"},
                                {"d/", "", Kind::Folder},
                                {"d/e/nested.txt", "nested", Kind::File, true},
                                {"./ok", "ok"},
                                {"../evil", "evil"},
                                {"ok/../ok2", "ok2"},
                                {"a/../../evil2", "evil2"},
                                {"/tmp/halfday-evil3", "evil3"},
                                {"nulX/../../evil4", "evil4"},
                                {"link", "/etc/passwd", Kind::Symlink},
                                {"../target-sibling/x", "evil5"}});
    // A NUL inside a stored name.
    TestSupport::PatchZip(dir / "mixed.zip", "nulX", std::string("nul\0", 4));
  }
  TempFolder dir;
  TestSupport::LogCapture log;
};

// ./ok and ok/../ok2 stay inside the target once resolved and become ok and ok2, with no folder
// left over from the detour.
const std::set<std::string> kExtracted = {"d/", "d/e/", "d/e/nested.txt", "link", "ok", "ok2", "top.txt"};

TEST_F(UnzipFile, ExtractsTheGoodEntriesAndSkipsThoseLeavingTheTarget) {
  // Entry 2 is a folder and 5, 7, 8, 9 and 11 are skipped, so the calls carry 1, 3, 4, 6 and 10 of
  // 11.
  Progress progress;
  ASSERT_TRUE(QorUtils::UnzipFile(dir / "mixed.zip", dir / "target", true, progress.Callback()));
  EXPECT_EQ(Tree(dir / "target"), kExtracted);
  // Nothing beside the target or anywhere else.
  EXPECT_EQ(Tree(dir.Path()), (std::set<std::string>{"mixed.zip", "target/", "target/d/", "target/d/e/",
                                                      "target/d/e/nested.txt", "target/link", "target/ok",
                                                      "target/ok2", "target/top.txt"}));
  EXPECT_FALSE(fs::exists("/tmp/halfday-evil3"));
  EXPECT_EQ(ReadWhole(dir / "target/d/e/nested.txt"), "nested");
  EXPECT_EQ(ReadWhole(dir / "target/ok2"), "ok2");
  // A symlink entry becomes a plain file holding the link text.
  EXPECT_FALSE(fs::is_symlink(dir / "target/link"));
  EXPECT_EQ(ReadWhole(dir / "target/link"), "/etc/passwd");

  // target-sibling begins with the text "target", so comparing paths as plain text without a
  // separator would take it for the inside.
  for (const char* name : {"../evil", "a/../../evil2", "/tmp/halfday-evil3", "../target-sibling/x"})
    EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("Skipping suspicious entry: ") + name)) << name;
  // The fifth warning is for the name with the NUL, which the loop above leaves out.
  EXPECT_EQ(log.Count(LogLevel::Warning), 5);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Unzip completed."));
  // Files only, counted with every entry before them.
  EXPECT_EQ(progress.calls,
            (std::vector<std::pair<int, int>>{{1, 11}, {3, 11}, {4, 11}, {6, 11}, {10, 11}}));
}

TEST_F(UnzipFile, TargetWrittenWithTrailingSeparatorsWorksTheSame) {
  for (std::string suffix : {"/", "//", "/./"}) {
    // Files from the round before would hide a failure, so each spelling starts without a target.
    fs::remove_all(dir / "target");
    std::string target = (dir / "target").string() + suffix;
    ASSERT_TRUE(QorUtils::UnzipFile(dir / "mixed.zip", target, true)) << target;
    EXPECT_EQ(Tree(dir / "target"), kExtracted) << target;
  }
}

TEST_F(UnzipFile, OverwriteOffKeepsExistingFilesAndReportsNoProgressForThem) {
  ASSERT_TRUE(QorUtils::UnzipFile(dir / "mixed.zip", dir / "target", true));
  TestSupport::WriteWhole(dir / "target/top.txt", "mine");
  // ok2 is the sixth entry and the one file missing, so it alone is written and reported, as {6,
  // 11}.
  fs::remove(dir / "target/ok2");
  Progress progress;
  ASSERT_TRUE(QorUtils::UnzipFile(dir / "mixed.zip", dir / "target", false, progress.Callback()));
  EXPECT_EQ(ReadWhole(dir / "target/top.txt"), "mine");
  EXPECT_EQ(ReadWhole(dir / "target/ok2"), "ok2");
  EXPECT_EQ(progress.calls, (std::vector<std::pair<int, int>>{{6, 11}}));

  ASSERT_TRUE(QorUtils::UnzipFile(dir / "mixed.zip", dir / "target", true));
  EXPECT_EQ(ReadWhole(dir / "target/top.txt"), "top");
}

TEST_F(UnzipFile, ReplacesASymlinkAtTheDestinationInsteadOfWritingThroughIt) {
  TempFolder outside;
  TestSupport::WriteWhole(outside / "victim", "untouched");
  fs::create_directories(dir / "target");
  // Opening the destination for writing would follow this link and change victim, so the link
  // itself must be replaced.
  fs::create_symlink(outside / "victim", dir / "target/top.txt");
  ASSERT_TRUE(QorUtils::UnzipFile(dir / "mixed.zip", dir / "target", true));
  EXPECT_EQ(ReadWhole(outside / "victim"), "untouched");
  EXPECT_FALSE(fs::is_symlink(dir / "target/top.txt"));
  EXPECT_EQ(ReadWhole(dir / "target/top.txt"), "top");
}

TEST_F(UnzipFile, CorruptEntryFailsAndLeavesNoPartOfIt) {
  // 3 << 20 bytes are 3 MiB. The marker fills the last eight, so the damage comes to light after
  // nearly the whole entry has been read.
  std::string video(3 << 20, 'v');
  video.replace(video.size() - 8, 8, "LASTBYTE");
  MakeZip(dir / "bad.zip", {{"a.txt", "good"}, {"video.mp4", video}, {"c.txt", "after"}});
  // One changed letter keeps the size but no longer fits the CRC-32 stored for the entry.
  TestSupport::PatchZip(dir / "bad.zip", "LASTBYTE", "LASTBYTF");
  fs::create_directories(dir / "target");
  // This file must survive, so the new one may not take its place before its checksum holds.
  TestSupport::WriteWhole(dir / "target/video.mp4", "old video");

  Progress progress;
  EXPECT_FALSE(QorUtils::UnzipFile(dir / "bad.zip", dir / "target", true, progress.Callback()));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Unzip failed: "));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "CRC"));
  EXPECT_FALSE(log.Contains(LogLevel::Info, "Unzip completed."));
  // The entry before stays; the broken one left the old file and no part; the rest never ran.
  EXPECT_EQ(Tree(dir / "target"), (std::set<std::string>{"a.txt", "video.mp4"}));
  EXPECT_EQ(ReadWhole(dir / "target/video.mp4"), "old video");
  EXPECT_EQ(progress.calls, (std::vector<std::pair<int, int>>{{1, 3}}));
}

TEST_F(UnzipFile, BadArgumentsAndArchivesGiveFalseWithTheirMessage) {
  TestSupport::WriteWhole(dir / "text.zip", "not a zip at all");
  std::string whole = ReadWhole(dir / "mixed.zip");
  // A ZIP ends with a record of at least 22 bytes that points to its directory; cutting 30 bytes
  // breaks it.
  TestSupport::WriteWhole(dir / "cut.zip", whole.substr(0, whole.size() - 30));
  TestSupport::WriteWhole(dir / "file", "x");
  struct Case {
    fs::path zip, target;
    std::string message;
  } cases[] = {
      {"", dir / "target", "Zip path or output directory is empty."},
      {dir / "mixed.zip", "", "Zip path or output directory is empty."},
      {dir / "missing.zip", dir / "target", "Zip file not found: " + (dir / "missing.zip").string()},
      {dir / "text.zip", dir / "target", "Unzip failed: "},
      {dir / "cut.zip", dir / "target", "Unzip failed: "},
      {dir / "mixed.zip", dir / "file/target", "Unzip failed: "},
  };
  // Several rows expect the same text, so the log is cleared to keep one row's message from
  // passing the next.
  for (auto& c : cases) {
    log.Clear();
    EXPECT_FALSE(QorUtils::UnzipFile(c.zip, c.target, true)) << c.zip << " " << c.target;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << c.message;
  }
  EXPECT_FALSE(fs::exists(dir / "target/top.txt"));
}

}  // namespace
