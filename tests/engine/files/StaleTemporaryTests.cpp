// A process killed while it replaces a file leaves its temporary beside the file. The next
// process's first replacement in that folder removes such leftovers, and only them: files of
// other names, and temporaries of processes still running (this one included), stay.
#include "engine/files/AtomicFile.h"
#include "engine/files/FileSystem.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProcessId.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

namespace {
namespace fs = std::filesystem;
using TestSupport::TempFolder;

constexpr const char* kChildFolderEnv = "HALFDAY_STALE_TEMPORARY_CHILD_FOLDER";

constexpr const char* kChildName = "stale-temporary-writer";

// The child: replaces one file with large contents until it is killed.
int ReplaceUntilKilled() {
  const char* folder = std::getenv(kChildFolderEnv);
  if (!folder) return 2;
  const std::string bytes(16 << 20, 'c');
  for (;;) Engine::Files::ReplaceFile(fs::path(folder) / "prefs.json", bytes);
}
[[maybe_unused]] const bool kChildRegistered = TestSupport::RegisterChild(kChildName, &ReplaceUntilKilled);

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The temporaries in folder written by the process with this id.
std::vector<std::string> TemporariesOf(const fs::path& folder, int pid) {
  std::vector<std::string> found;
  std::error_code ec;
  const std::regex pattern("\\.prefs\\.json\\." + std::to_string(pid) + "\\.[0-9]+\\.tmp");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (std::regex_match(name, pattern)) found.push_back(name);
  }
  return found;
}

TEST(StaleTemporaries, TheFirstReplacementInAFolderRemovesThoseOfKilledWriters) {
  TempFolder dir;
  // Kills a child while its temporary exists; the rename may still win the race now and then.
  int deadWriter = -1;
  for (int attempt = 0; attempt < 50 && deadWriter < 0; ++attempt) {
    TestSupport::ChildProcess child(kChildName,
                                    {std::string(kChildFolderEnv) + "=" + dir.Path().string()});
    ASSERT_GE(child.Id(), 0);
    const int pid = child.Id();
    while (TemporariesOf(dir.Path(), pid).empty()) {
      ASSERT_FALSE(child.Ended()) << "the child stopped before it was killed";
      std::this_thread::yield();
    }
    child.Kill();
    if (!TemporariesOf(dir.Path(), pid).empty()) deadWriter = pid;
  }
  ASSERT_GE(deadWriter, 0) << "no kill left a temporary behind";

  const std::string dead = std::to_string(deadWriter);
  const std::vector<std::string> kept = {
      ".prefs.json." + std::to_string(TestSupport::ThisProcessId()) + ".7.tmp",    // a write of this process
      ".prefs.json." + std::to_string(TestSupport::ParentProcessId()) + ".0.tmp",  // a running process
      "prefs.json." + dead + ".1.tmp",                                             // not hidden
      ".prefs.json." + dead + ".1.tmp.bak",
      ".prefs.json." + dead + ".x.tmp",
      ".prefs.json.tmp",
      "." + dead + ".1.tmp",
      "notes.txt",
  };
  for (const auto& name : kept) Put(dir / name, "keep");
  fs::create_directory(dir / (".folder." + dead + ".2.tmp"));
  const std::string otherDead = ".save.json." + dead + ".3.tmp";
  Put(dir / otherDead, "stale");
  TempFolder elsewhere;
  Put(elsewhere / otherDead, "not in a folder written to");

  ASSERT_TRUE(Engine::Files::ReplaceFile(dir / "prefs.json", "{\"saved\":true}"));
  std::string text;
  ASSERT_TRUE(Engine::Files::ReadText(dir / "prefs.json", text));
  EXPECT_EQ(text, "{\"saved\":true}");
  EXPECT_TRUE(TemporariesOf(dir.Path(), deadWriter).empty());
  EXPECT_FALSE(fs::exists(dir / otherDead));
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_TRUE(fs::is_directory(dir / (".folder." + dead + ".2.tmp")));
  EXPECT_TRUE(fs::exists(elsewhere / otherDead));
}

}  // namespace
