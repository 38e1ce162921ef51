/*
 * Runs the text, video, folder and listing helpers of QorUtils against real files in a temporary
 * folder that each test makes for itself. The two write helpers go through the shared FileWriter,
 * so a test waits for WaitIdle before it reads a file back or looks for a write error in the log.
 * A log capture has to exist before the call whose messages it checks. Failures show up as empty
 * results and log lines, not as exceptions.
 */
#include "core/qor/QorUtils.h"
#include "engine/files/FileWriter.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/engine/zip/ZipFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
namespace fs = std::filesystem;
using Engine::LogLevel;
using Qor::QorUtils;
using TestSupport::ReadWhole;
using TestSupport::TempFolder;
using TestSupport::WriteWhole;

TEST(QorFiles, TextReadDropsTheByteOrderMarkAndLogsFailures) {
  TempFolder dir;
  // EF BB BF is the UTF-8 byte order mark; the brace is no hex digit, so it ends the last escape.
  WriteWhole(dir / "bom.text", "\xEF\xBB\xBF{\"Volume\":0.8}");
  EXPECT_EQ(QorUtils::GetTextFromFile(dir / "bom.text"), "{\"Volume\":0.8}");
  TestSupport::LogCapture log;
  EXPECT_EQ(QorUtils::GetTextFromFile(dir / "missing.text"), "");
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "[QorUtils] Failed to read file " + (dir / "missing.text").string() + ". Details: "));
}

TEST(QorFiles, WriteTextReplacesTheWholeFileWithoutByteOrderMark) {
  TempFolder dir;
  // The long text goes first: leftovers of its 5000 bytes would show behind the seven bytes of the
  // second.
  QorUtils::WriteText(dir / "record.text", std::string(5000, 'L'));
  QorUtils::WriteText(dir / "record.text", "{\"a\":1}");
  Engine::FileWriter::Shared().WaitIdle();
  EXPECT_EQ(ReadWhole(dir / "record.text"), "{\"a\":1}");

  // A hundred writes to one path have to land in call order, so 99 must win.
  for (int i = 0; i < 100; ++i) QorUtils::WriteText(dir / "record.text", std::to_string(i));
  // The explicit length 3 keeps the leading NUL, which would otherwise end the text at once.
  QorUtils::WriteVideo(dir / "clip.mp4", std::string("\0\x01\xFF", 3));
  Engine::FileWriter::Shared().WaitIdle();
  EXPECT_EQ(ReadWhole(dir / "record.text"), "99");
  EXPECT_EQ(ReadWhole(dir / "clip.mp4"), std::string("\0\x01\xFF", 3));
}

TEST(QorFiles, WriteTextIntoAMissingFolderIsLoggedWithThePath) {
  TempFolder dir;
  TestSupport::LogCapture log;
  QorUtils::WriteText(dir / "no/such/record.text", "x");
  Engine::FileWriter::Shared().WaitIdle();
  EXPECT_TRUE(log.Contains(LogLevel::Error, (dir / "no/such/record.text").string()));
}

TEST(QorFiles, FoldersAndExistence) {
  TempFolder dir;
  QorUtils::TrySetDirectory(dir / "a/b");
  EXPECT_TRUE(fs::is_directory(dir / "a/b"));
  WriteWhole(dir / "a/f.txt", "x");
  EXPECT_TRUE(QorUtils::GetFileExist(dir / "a/f.txt"));
  EXPECT_FALSE(QorUtils::GetFileExist(dir / "a/b"));
  EXPECT_FALSE(QorUtils::GetFileExist(dir / "a/none.txt"));
  TestSupport::LogCapture log;
  // A regular file stands where the parent folder should be, so creation fails with one error
  // line.
  QorUtils::TrySetDirectory(dir / "a/f.txt/sub");
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_FALSE(QorUtils::GetFileInfo(dir / "a/f.txt"));
}

TEST(QorFiles, TextFileListingIsFlatAndExact) {
  TempFolder dir;
  // Left out are C.TXT for its case, d.txt.bak for its last extension, sub/e.txt for its depth
  // and, below, a folder with a matching name.
  for (const char* name : {"b.txt", "a.txt", "C.TXT", "d.txt.bak", "sub/e.txt"}) {
    fs::create_directories((dir / name).parent_path());
    WriteWhole(dir / name, "x");
  }
  fs::create_directories(dir / "folder.txt");
  EXPECT_EQ(QorUtils::GetTextFilesInDirectory(dir.Path()), (std::vector<fs::path>{dir / "a.txt", dir / "b.txt"}));
}

TEST(QorFiles, VideoNamesAreListedOnceFromTheFolderAndBelow) {
  TempFolder dir, outside;
  // Two files named a.mp4 give one "a", and b.c.mp4 loses just its last extension.
  for (const char* name : {"a.mp4", "sub/a.mp4", "sub/deep/b.c.mp4", "upper.MP4", "notes.txt", "a.mp4.part"}) {
    fs::create_directories((dir / name).parent_path());
    WriteWhole(dir / name, "x");
  }
  WriteWhole(outside / "elsewhere.mp4", "x");
  // The walk must not follow folder links, or "elsewhere" would join the list.
  fs::create_directory_symlink(outside.Path(), dir / "linked");
  TestSupport::LogCapture log;
  EXPECT_EQ(QorUtils::AddFilesToListFormDirectory(dir.Path()), (std::vector<std::string>{"a", "b.c"}));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "AddFilesToListFormDirectory " + dir.Path().string()));

  EXPECT_TRUE(QorUtils::AddFilesToListFormDirectory(dir / "missing").empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Directory not found: " + (dir / "missing").string()));
}

}  // namespace
