// What every halfday-timeline operation shares: help, refused arguments and files (nothing
// written), files left byte for byte when nothing changes.
#include "tests/tools/timeline/TimelineToolRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

using namespace TimelineToolTests;

namespace {

// A folder that takes no new entries while it lives: by its mode, or for root (whom modes do
// not stop) by the immutable attribute.
class ReadOnlyFolder {
 public:
  // Locked() must be asked before relying on the lock: chattr fails on file systems without the
  // attribute, and then the folder stays writable.
  explicit ReadOnlyFolder(std::filesystem::path folder) : _folder(std::move(folder)) {
    if (geteuid() == 0) {
      _locked = std::system(("chattr +i '" + _folder.string() + "' 2>/dev/null").c_str()) == 0;
    } else {
      // This replaces the whole mode: entries can still be listed and read, but none can be added,
      // renamed or removed.
      std::filesystem::permissions(_folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
      _locked = true;
    }
  }
  // Has to run before the temporary folder is deleted, because a locked folder would not let its
  // files go.
  ~ReadOnlyFolder() {
    if (geteuid() == 0) {
      if (_locked) std::system(("chattr -i '" + _folder.string() + "'").c_str());
    } else {
      std::filesystem::permissions(_folder, std::filesystem::perms::owner_all);
    }
  }
  bool Locked() const { return _locked; }

 private:
  std::filesystem::path _folder;
  bool _locked = false;
};

// A third element marks an operation that is given a sheet. Args() looks only at the number of
// elements and adds the flag and the path itself.
const std::vector<std::vector<std::string>> kOperations = {
    {"subtitles", "read", "--csv"}, {"subtitles", "add-track"}, {"subtitles", "map", "--csv"},
    {"subtitles", "clear"},         {"subtitles", "rebuild", "--csv"}, {"dialogue", "choice", "--csv"},
    {"dialogue", "end", "--csv"},   {"dialogue", "mixer"},      {"dialogue", "chat", "--csv"},
    {"dialogue", "gameover", "--csv"}, {"audio", "add"}, {"audio", "map"}, {"audio", "remove"},
    {"audio", "validate"}, {"audio", "normalize"}, {"audio", "mode"}, {"audio", "mute-video"},
    {"audio", "unmute-video"}, {"audio", "mute-audio"}, {"audio", "unmute-audio"}, {"video", "setup"},
    {"video", "aspect"}, {"video", "measure"}, {"video", "export"},
};

class TimelineToolFrame : public ::testing::Test, protected TimelineFolderFixture {
 protected:
  TimelineToolFrame() {
    Write("A", {VideoTrack(10), Track("LocalizedControl", "Localized Control Track", {Clip(0, 1, {{"Key", "K"}})})});
    Write("B", {VideoTrack(10), Track("DialogControl", "Dialog Control Track", {DialogClip(0, 1, "Continue")})});
    _csv = Csv("Header\n");
  }
  // Turns a table entry into a full command line: {"subtitles", "map", "--csv"} becomes subtitles
  // map --timelines <folder> --csv <sheet>. The sheet's path is read at each call, so a test can
  // assign another one to _csv first.
  std::vector<std::string> Args(const std::vector<std::string>& op) const {
    std::vector<std::string> args = {op[0], op[1], "--timelines", Folder().string()};
    if (op.size() > 2) args.insert(args.end(), {"--csv", _csv.string()});
    if (op[1] == "mixer") args.insert(args.end(), {"--group", "G"});
    return args;
  }
  std::filesystem::path _csv;
};

// No --timelines is passed here, so help has to be answered before the required arguments are
// checked.
TEST_F(TimelineToolFrame, HelpOnEveryLevel) {
  EXPECT_EQ(Tool(std::vector<std::string>{"--help"}).Exit, 0);
  EXPECT_EQ(Tool(std::vector<std::string>{"dialogue", "--help"}).Exit, 0);
  for (const auto& op : kOperations) {
    auto run = Tool({op[0], op[1], "--help"});
    EXPECT_EQ(run.Exit, 0) << op[1];
    EXPECT_NE(run.Out.find("usage: halfday-timeline " + op[0] + " " + op[1]), std::string::npos);
  }
}

TEST_F(TimelineToolFrame, BadArgumentsWriteNothing) {
  const auto before = Snapshot();
  // The empty list counts as an error, not as a request for help. With "A,Nobody" the unknown name
  // refuses the whole run, although A exists and could have been cleared.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"sound"},
      {"dialogue", "dance"},
      {"dialogue", "choice", "--timelines", Folder().string()},  // no --csv
      {"dialogue", "choice", "--timelines", Folder().string(), "--csv", "/nonexistent.csv"},
      {"subtitles", "clear", "--timelines", Folder().string(), "--bogus"},
      {"subtitles", "clear", "--timelines"},
      {"subtitles", "clear", "--timelines", Folder().string(), "--only", "A,Nobody"},
      {"subtitles", "clear", "--timelines", (Folder() / "missing").string()},
      {"dialogue", "mixer", "--timelines", Folder().string(), "--group", "G", "--only", "A"},  // no list of its own
      {"audio", "map", "--timelines", Folder().string()},  // no --audio-dir
      {"audio", "add", "--timelines", Folder().string(), "--align", "middle"},
      {"video", "aspect", "--timelines", Folder().string(), "--aspect", "Squash"},
      {"video", "export", "--timelines", Folder().string(), "--part", "half"},
  };
  for (const auto& args : bad) {
    auto run = Tool(args);
    EXPECT_EQ(run.Exit, 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(run.Err.empty());
    // Compared after every run, so the failing trace belongs to the command that wrote something.
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(TimelineToolFrame, AMalformedTimelineIsNamedAndNothingIsWritten) {
  WriteAll(File("Broken"), "{\"name\": \"Broken\",\n \"tracks\": [\n}");
  // Valid JSON, but of a track kind the tool does not know. Both bad files must be named by the
  // same run, so loading may not stop at the first one.
  Write("Bad_Kind", {Track("Sparkle", "X")});
  const auto before = Snapshot();
  for (const auto& op : kOperations) {
    auto run = Tool(Args(op));
    EXPECT_EQ(run.Exit, 2) << op[1];
    EXPECT_NE(run.Err.find("Broken.json"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("line 3"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Bad_Kind.json"), std::string::npos) << run.Err;
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(TimelineToolFrame, ANoOpRunOverTheShippedTimelinesLeavesEveryByte) {
  // The fixture's A and B go first, leaving only the shipped files in the folder. The copy creates
  // the folder again.
  std::filesystem::remove_all(Folder());
  // The test run has to set HALFDAY_ASSETS_DIR; a path cannot be built from the null that getenv
  // returns otherwise.
  std::filesystem::copy(std::filesystem::path(std::getenv("HALFDAY_ASSETS_DIR")) / "timelines", Folder());
  const auto before = Snapshot();
  // Guards against an empty copy, over which the comparisons below would pass without proving
  // anything.
  ASSERT_GT(before.size(), 3u);
  // Operations whose input names no timeline, or which only read.
  const std::vector<std::vector<std::string>> runs = {
      {"subtitles", "read", "--csv"}, {"subtitles", "map", "--csv"}, {"dialogue", "choice", "--csv"},
      {"dialogue", "chat", "--csv"},  {"dialogue", "gameover", "--csv"}};
  // The only row names a timeline that is not in the folder, so no operation has a clip to place.
  _csv = Csv("Key,a,b,c,d,Timeline,Start,e,Duration\nK,,,,,Nowhere,1,,1\n");
  for (const auto& op : runs) {
    auto run = Tool(Args(op));
    // Finding nothing to do may end in 0 or 1 depending on the operation; only 2, the refusal of
    // arguments or files, is wrong here.
    EXPECT_NE(run.Exit, 2) << op[1] << run.Err;
    // A file rewritten with the same bytes would pass the snapshot comparison, so the save message
    // is checked as well.
    EXPECT_EQ(run.Out.find("saved "), std::string::npos) << op[1];
    EXPECT_EQ(Snapshot(), before) << op[1];
  }
}

TEST_F(TimelineToolFrame, AFolderThatRefusesWritesKeepsTheOldFiles) {
  const auto before = Snapshot();
  {
    // The inner block ends the lock before the last snapshot and the fixture's cleanup. A skip
    // leaves through the destructor too.
    ReadOnlyFolder locked(Folder());
    if (!locked.Locked()) GTEST_SKIP() << "this folder cannot be made read-only here";
    auto run = Tool("subtitles", "clear");
    // The exit is 1, not 2: the arguments were good and the save failed. A locked folder still
    // allows an existing file to be overwritten in place, so this holds only while saving needs a
    // new entry in the folder.
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find("A.json"), std::string::npos) << run.Err;
  }
  EXPECT_EQ(Snapshot(), before);
}

// The other tests call the command function in process; this one covers the built program and the
// exit code it hands to the shell.
TEST(TimelineToolBinary, RunsFromTheCommandLine) {
  const std::string tool = HALFDAY_TIMELINE_TOOL;
  EXPECT_EQ(std::system((tool + " --help >/dev/null").c_str()), 0);
  // system() returns a wait status, not the exit code, so the 2 has to be extracted.
  EXPECT_EQ(WEXITSTATUS(std::system((tool + " dialogue choice --nope 2>/dev/null").c_str())), 2);
}

}  // namespace
