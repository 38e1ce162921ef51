/*
 * Checks the file helpers against real temporary folders: reading text, replacing files, creating
 * folders and listing them. Failures come back as false with an optional error text that names the
 * path. ReplaceFile puts the bytes in place as given, and the other helpers are then tried on the
 * result.
 */
#include "engine/files/AtomicFile.h"
#include "engine/files/FileSystem.h"
#include "tests/engine/files/TempFolder.h"

#include <gtest/gtest.h>

namespace {
namespace fs = std::filesystem;
using namespace Engine::Files;
using TestSupport::TempFolder;

TEST(FileSystem, ReadTextDropsOnlyALeadingByteOrderMark) {
  // The mark is the three bytes EF BB BF. Just one is dropped, and only at the very start: two of
  // the three bytes stay, a mark after other text stays, and of two marks in a row the second
  // stays.
  struct Case {
    std::string stored, read;
  } cases[] = {
      {"\xEF\xBB\xBF{\"a\":1}", "{\"a\":1}"},
      {"{\"a\":1}", "{\"a\":1}"},
      {"\xEF\xBB\xBF", ""},
      {"", ""},
      {"\xEF\xBBx", "\xEF\xBBx"},
      {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
      {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
  };
  TempFolder dir;
  for (auto& c : cases) {
    ASSERT_TRUE(ReplaceFile(dir / "t.txt", c.stored));
    std::string text;
    ASSERT_TRUE(ReadText(dir / "t.txt", text));
    EXPECT_EQ(text, c.read) << c.stored;
  }
}

TEST(FileSystem, WrittenTextHasNoByteOrderMark) {
  TempFolder dir;
  ASSERT_TRUE(ReplaceFile(dir / "t.txt", "héllo"));
  // In UTF-8 the é takes two bytes and the other four letters one each, which makes 6. A mark
  // would make it 9.
  EXPECT_EQ(fs::file_size(dir / "t.txt"), 6u);
}

TEST(FileSystem, ReadErrorsNameThePath) {
  TempFolder dir;
  std::string text = "kept", error;
  EXPECT_FALSE(ReadText(dir / "missing.txt", text, &error));
  EXPECT_NE(error.find((dir / "missing.txt").string()), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  // A failed read must leave the caller's text as it was.
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(ReadText(dir.Path(), text, &error)) << "a folder is not a file";
}

TEST(FileSystem, CreateDirectoriesMakesParentsAndRefusesAFile) {
  TempFolder dir;
  EXPECT_TRUE(CreateDirectories(dir / "a/b/c"));
  EXPECT_TRUE(IsDirectory(dir / "a/b/c"));
  EXPECT_TRUE(CreateDirectories(dir / "a/b/c")) << "existing is fine";
  ASSERT_TRUE(ReplaceFile(dir / "file", "x"));
  std::string error;
  EXPECT_FALSE(CreateDirectories(dir / "file", &error));
  // The parent here is a file, so no folder can be made below it.
  EXPECT_FALSE(CreateDirectories(dir / "file/sub", &error));
  EXPECT_FALSE(error.empty());
}

TEST(FileSystem, ListingIsSortedAndNeverFollowsFolderSymlinks) {
  TempFolder dir, outside;
  ASSERT_TRUE(ReplaceFile(outside / "secret.mp4", "x"));
  ASSERT_TRUE(CreateDirectories(dir / "sub/deeper"));
  ASSERT_TRUE(ReplaceFile(dir / "b.txt", "x"));
  ASSERT_TRUE(ReplaceFile(dir / "a.txt", "x"));
  ASSERT_TRUE(ReplaceFile(dir / "sub/c.txt", "x"));
  ASSERT_TRUE(ReplaceFile(dir / "sub/deeper/d.txt", "x"));
  fs::create_directory_symlink(outside.Path(), dir / "link");
  // This link points back to the listed folder, so a recursive listing that followed it would go
  // round in circles.
  fs::create_directory_symlink(dir.Path(), dir / "sub/loop");

  auto names = [&](const std::vector<DirectoryEntry>& entries) {
    std::vector<std::string> out;
    for (auto& e : entries)
      out.push_back(e.Path.lexically_relative(dir.Path()).string() + (e.IsDirectory ? "/" : e.IsFile ? "" : "@"));
    return out;
  };
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.Path(), entries));
  EXPECT_EQ(names(entries), (std::vector<std::string>{"a.txt", "b.txt", "link@", "sub/"}));
  // The same vector is used again, so each listing must replace the earlier entries. Sorting by
  // path puts a folder directly before its contents.
  ASSERT_TRUE(ListDirectory(dir.Path(), entries, {.Recursive = true}));
  EXPECT_EQ(names(entries), (std::vector<std::string>{"a.txt", "b.txt", "link@", "sub/", "sub/c.txt", "sub/deeper/",
                                                      "sub/deeper/d.txt", "sub/loop@"}));

  std::string error;
  EXPECT_FALSE(ListDirectory(dir / "missing", entries, {}, &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
}

}  // namespace
