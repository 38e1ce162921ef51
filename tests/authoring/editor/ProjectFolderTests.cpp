// The project folder: the listing, import names and the streamed copy.
#include "authoring/editor/ProjectFolder.h"
#include "engine/files/FileSystem.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace Halfday::Editor;

// Runs the listing, the import naming and the copy against real files in a temporary folder that
// each test makes for itself; the naming test alone works on path text and needs no files. Write
// builds the starting state, parent folders included, and Read fetches the bytes back, so a copy
// is judged by what is on disk and not just by its return value. Failures are checked through the
// error text, which has to name the path concerned.
void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string Read(const std::filesystem::path& file) {
  std::string bytes;
  Engine::Files::ReadBytes(file, bytes);
  return bytes;
}

TEST(ProjectFolder, ListsMp4FilesInAnyCaseBelowTheFolderSortedByPath) {
  VideoTests::TempFolder folder;
  // Four names must be left out: two have another extension, "mp4" has no extension at all, and
  // "sub/x.mp4.part" ends in ".part" although it contains ".mp4".
  for (const auto* name :
       {"b.mp4", "A.MP4", "sub/c.Mp4", "sub/deeper/a.mp4", "notes.txt", "clip.wmv", "mp4", "sub/x.mp4.part"})
    Write(folder / name, "x");
  std::filesystem::create_directories(folder / "folder.mp4");  // a folder is not a file
  std::vector<std::filesystem::path> files;
  ASSERT_TRUE(ListVideoFiles(folder.Path(), files));
  std::vector<std::string> relative;
  // Paths are compared relative to the folder and with forward slashes, so the expectation does
  // not depend on where the temporary folder lies.
  for (const auto& f : files) relative.push_back(std::filesystem::relative(f, folder.Path()).generic_string());
  EXPECT_EQ(relative, (std::vector<std::string>{"A.MP4", "b.mp4", "sub/c.Mp4", "sub/deeper/a.mp4"}));
}

TEST(ProjectFolder, AMissingFolderIsAnErrorNamingIt) {
  VideoTests::TempFolder folder;
  std::vector<std::filesystem::path> files{"left over"};
  std::string error;
  EXPECT_FALSE(ListVideoFiles(folder / "absent", files, &error));
  EXPECT_NE(error.find("absent"), std::string::npos) << error;
}

TEST(ProjectFolder, ImportTargetsAreBaseNamesInsideTheFolder) {
  const std::filesystem::path folder = "/data/EditorProject";
  // Just the last path component is kept, so "../../etc/passwd" becomes "passwd" inside the folder
  // and cannot climb out of it. A trailing slash leaves an empty file name, and "." and ".." name
  // folders, so these give no target but an error.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"/home/me/clip.mp4", "/data/EditorProject/clip.mp4"},
      {"clip.mp4", "/data/EditorProject/clip.mp4"},
      {"../../etc/passwd", "/data/EditorProject/passwd"},
      {"/home/me/", std::nullopt},
      {"", std::nullopt},
      {"/home/me/.", std::nullopt},
      {"/home/me/..", std::nullopt},
      {"..", std::nullopt},
  };
  for (const auto& [chosen, expected] : cases) {
    SCOPED_TRACE(chosen);
    std::string error;
    auto target = ImportTarget(folder, chosen, &error);
    if (expected) {
      ASSERT_TRUE(target) << error;
      EXPECT_EQ(target->string(), *expected);
    } else {
      EXPECT_FALSE(target);
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(ProjectFolder, ACopyArrivesWholeAndAFailedOneLeavesTheOldFileAndNoPart) {
  VideoTests::TempFolder folder;
  // 3 * 1048576 + 17 = 3145745 bytes: an odd size, so a copy in blocks of an even size ends with a
  // partly filled one, which must arrive too.
  const std::string big(3 * 1024 * 1024 + 17, 'v');  // several blocks
  Write(folder / "outside/clip.mp4", big);
  // Nothing has made the "project" folder yet, so the copy has to create it.
  ASSERT_TRUE(CopyIntoProject(folder / "outside/clip.mp4", folder / "project/clip.mp4"));
  EXPECT_EQ(Read(folder / "project/clip.mp4"), big);

  Write(folder / "project/old.mp4", "old bytes");
  std::string error;
  // The source is missing while the target exists, so a copy that opened its target for writing
  // first would have emptied the old file.
  EXPECT_FALSE(CopyIntoProject(folder / "outside/missing.mp4", folder / "project/old.mp4", &error));
  EXPECT_NE(error.find("missing.mp4"), std::string::npos) << error;
  EXPECT_EQ(Read(folder / "project/old.mp4"), "old bytes");
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(folder / "project")) names.push_back(entry.path().filename());
  // A directory is iterated in no specified order, so the names are sorted before the comparison.
  // The exact list also shows that the failed copy left no extra file.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"clip.mp4", "old.mp4"}));
}

TEST(ProjectFolder, OverwritingAProjectFileIsLogged) {
  VideoTests::TempFolder folder;
  TestSupport::LogCapture log;
  Write(folder / "outside/clip.mp4", "new");
  Write(folder / "project/clip.mp4", "old");
  ASSERT_TRUE(CopyIntoProject(folder / "outside/clip.mp4", folder / "project/clip.mp4"));
  EXPECT_EQ(Read(folder / "project/clip.mp4"), "new");
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, (folder / "project/clip.mp4").string()));
}

}  // namespace
