// The download's record: every change is on disk once the writer is idle, a reload gives back
// what was saved, and a damaged file never replaces what is known.
#include "content/videopacks/PackProgress.h"
#include "engine/files/FileWriter.h"
#include "tests/support/LogCapture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Halfday::DownloadVideo {
namespace {

namespace fs = std::filesystem;

// Drives the download's record through its changes and compares three views of it: the record in
// memory, the text on disk and a second PackProgress loaded from that file. Saves go through the
// shared FileWriter, which works behind the caller, so the helpers wait until it is idle before
// they read the file. The one test about loading early leaves that wait out on purpose. Each test
// has its own folder, emptied before it starts.
class PackProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs that go on side by side out of each other's
    // folder.
    dir = fs::temp_directory_path() / ("halfday-progress-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    progress.SetFile(File());
  }
  void TearDown() override {
    // A save still queued would otherwise be written while the folder is being removed, or after
    // it.
    Engine::FileWriter::Shared().WaitIdle();
    fs::remove_all(dir);
  }

  fs::path File() const { return dir / "downloaded_files.json"; }
  std::string SavedText() const {
    Engine::FileWriter::Shared().WaitIdle();
    std::ifstream in(File(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  DownloadProgressData Reloaded() const {
    // A separate object, so what it returns comes from the file and not from the memory of the one
    // under test.
    PackProgress reloaded;
    reloaded.SetFile(File());
    Engine::FileWriter::Shared().WaitIdle();
    reloaded.Load();
    return reloaded.Record();
  }

  fs::path dir;
  PackProgress progress;
};

void ExpectSame(const DownloadProgressData& actual, const DownloadProgressData& expected) {
  EXPECT_EQ(actual.selected_resolution, expected.selected_resolution);
  EXPECT_EQ(actual.completed, expected.completed);
  EXPECT_EQ(actual.unzipped, expected.unzipped);
  EXPECT_EQ(actual.completed_all, expected.completed_all);
}

TEST_F(PackProgressTest, EveryChangeIsSavedAtOnceAndReloads) {
  struct Step {
    const char* name;
    std::function<void(PackProgress&)> change;
    DownloadProgressData expected;
  };
  // The steps build on one another: each expects the record the previous one left plus its own
  // change. Extracting b.zip also lists it as fetched, and forgetting it takes it out of both
  // lists and clears completed_all.
  std::vector<Step> steps{
      {"reset", [](PackProgress& p) { p.Reset(); }, {"", {}, {}, false}},
      {"select", [](PackProgress& p) { p.Select("r720"); }, {"r720", {}, {}, false}},
      {"fetched", [](PackProgress& p) { p.MarkFetched("s/a.zip"); }, {"r720", {"s/a.zip"}, {}, false}},
      {"extracted is fetched too", [](PackProgress& p) { p.MarkExtracted("b.zip"); },
       {"r720", {"b.zip", "s/a.zip"}, {"b.zip"}, false}},
      {"complete", [](PackProgress& p) { p.SetCompletedAll(true); }, {"r720", {"b.zip", "s/a.zip"}, {"b.zip"}, true}},
      {"a forgotten zip ends the completion", [](PackProgress& p) { p.Forget("b.zip"); },
       {"r720", {"s/a.zip"}, {}, false}},
      {"extracted after fetched", [](PackProgress& p) { p.MarkExtracted("s/a.zip"); },
       {"r720", {"s/a.zip"}, {"s/a.zip"}, false}},
      {"reset after work", [](PackProgress& p) { p.Reset(); }, {"", {}, {}, false}},
  };
  for (auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(progress);
    ExpectSame(progress.Record(), step.expected);
    auto saved = ParseProgress(SavedText());
    ASSERT_TRUE(saved.has_value());
    ExpectSame(*saved, step.expected);
    ExpectSame(Reloaded(), step.expected);
  }
}

// The next menu entry loads the record while the writer may still hold its last saves (behind a
// large save of another file here): the load reads what was saved last, never an older file.
TEST_F(PackProgressTest, ALoadRightAfterAChangeReadsTheChange) {
  // 8 MiB, large enough to keep the writer busy while the small save waits behind it.
  const std::string otherSave(8 << 20, 'x');
  const std::vector<std::function<void(PackProgress&)>> changes{
      [](PackProgress& p) { p.Select("r720"); },
      [](PackProgress& p) { p.MarkFetched("a.zip"); },
      [](PackProgress& p) { p.MarkExtracted("a.zip"); },
      [](PackProgress& p) { p.SetCompletedAll(true); },
  };
  progress.Reset();
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    // Queued before the change, so the save of the record has to wait its turn.
    Engine::FileWriter::Shared().Write(dir / "other.sav", otherSave);
    changes[i](progress);
    PackProgress next;
    next.SetFile(File());
    // No WaitIdle before this load: the load itself has to take care of the saves still queued.
    next.Load();
    ExpectSame(next.Record(), progress.Record());
  }
}

TEST_F(PackProgressTest, ANewChoiceKeepsTheSavedKeyUntilTheNextChange) {
  progress.Reset();
  progress.Select("r720");
  // Clears the key in memory without saving, so the file keeps "r720" until Select writes the new
  // one.
  progress.UnselectUntilChanged();
  EXPECT_TRUE(progress.Record().selected_resolution.empty());
  EXPECT_EQ(Reloaded().selected_resolution, "r720") << "a player who leaves the choice resumes the old group";
  progress.Select("r1080");
  EXPECT_EQ(Reloaded().selected_resolution, "r1080");
}

TEST_F(PackProgressTest, AFileThatDoesNotGiveARecordLeavesTheKnownOne) {
  struct Case {
    const char* name;
    std::optional<std::string> text;  // nothing: no file
    bool warns;
  };
  const std::vector<Case> cases{
      {"absent", std::nullopt, false},
      {"not JSON", std::string("{\"selected_resolution\":"), true},
      {"a member of the wrong type", std::string(R"({"selected_resolution":"r360","completed":"a.zip"})"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    progress.Reset();
    progress.Select("r720");
    progress.MarkFetched("a.zip");
    // The save from MarkFetched must have landed before the file is removed; written later, it
    // would bring back a good record in place of the case's text.
    Engine::FileWriter::Shared().WaitIdle();
    fs::remove(File());
    if (c.text) std::ofstream(File(), std::ios::binary) << *c.text;
    TestSupport::LogCapture log;
    progress.Load();
    ExpectSame(progress.Record(), {"r720", {"a.zip"}, {}, false});
    // Compared in both directions: a missing file is normal on a first start and must not log this
    // warning.
    EXPECT_EQ(log.Contains(Engine::LogLevel::Warning, "does not parse"), c.warns);
  }
}

}  // namespace
}  // namespace Halfday::DownloadVideo
