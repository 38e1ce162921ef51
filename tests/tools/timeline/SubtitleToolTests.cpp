// halfday-timeline subtitles: the sheet's lines (quotes, dropped lines) and the clips they
// become, mapped once or twice, onto listed timelines or the whole folder.
#include "authoring/timeline/TimelineLocalizeMapping.h"
#include "tests/tools/timeline/TimelineToolRun.h"

#include <gtest/gtest.h>

using namespace TimelineToolTests;

namespace {

constexpr const char* kHeader = "Key,Speaker,Message,a,b,Timeline,Start,c,Duration\n";

// Each row gets a tool and an output stream of its own, so the entry count and the warning checked
// can only come from that row.
TEST(SubtitleSheet, LinesAreTakenOrDroppedWithAWarning) {
  struct Row {
    const char* line;
    bool taken;
    const char* key;
    const char* message;
    float start;
  };
  // A comma inside quotes stays in the message (K2) and a doubled quote becomes one (K3). K4 loses
  // its padding and the carriage return of a Windows line end, and 5e0 reads as 5. K5 stops after
  // eight fields, so it has no duration. In K6 the quotes make 6,5 a single field, which is no
  // number; nan parses as a float in C++ but is refused all the same, as is a start below zero.
  const Row rows[] = {
      {"K1,x,Hello,,,T1,1.5,,2", true, "K1", "Hello", 1.5f},
      {R"(K2,x,"Hi, there, you",,,T1,3,,1)", true, "K2", "Hi, there, you", 3},
      {R"(K3,x,"say ""yes""",,,T1,4,,1)", true, "K3", "say \"yes\"", 4},
      {"  K4 , x , Padded ,,, T1 , 5e0 ,, 1 \r", true, "K4", "Padded", 5},
      {"K5,x,Eight,,,T1,6,", false, "", "", 0},
      {",x,NoKey,,,T1,6,,1", false, "", "", 0},
      {R"(K6,x,Comma,,,T1,"6,5",,1)", false, "", "", 0},
      {"K7,x,NaN,,,T1,nan,,1", false, "", "", 0},
      {"K8,x,Negative,,,T1,-1,,1", false, "", "", 0},
      {"K9,x,Unclosed \"quote,,,T1,1,,1", false, "", "", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    std::ostringstream out;
    Halfday::ToolReport report(out);
    Halfday::TimelineLocalizeMapping tool({}, report);
    tool.ReadCSV(std::string(kHeader) + row.line + "\n", "sheet.csv");
    // A fatal check, since the lines below index entry 0; a wrong count ends the whole test at
    // this row.
    ASSERT_EQ(tool.TimelineDatas().size(), row.taken ? 1u : 0u) << out.str();
    if (row.taken) {
      const auto& data = tool.TimelineDatas()[0].second.at(0);
      EXPECT_EQ(data.ClipName, "T1");
      EXPECT_EQ(data.Key, row.key);
      EXPECT_EQ(data.Message, row.message);
      // Exact comparison works because 1.5, 3, 4 and 5 have exact float values.
      EXPECT_EQ(data.Start, row.start);
    } else {
      EXPECT_NE(out.str().find("warning: sheet.csv:2: subtitle line dropped"), std::string::npos) << out.str();
    }
  }
}

// The whole output is compared, so a header wrongly counted as a dropped line would show up as an
// extra warning.
TEST(SubtitleSheet, HeaderOnlyReadsNothing) {
  std::ostringstream out;
  Halfday::ToolReport report(out);
  Halfday::TimelineLocalizeMapping tool({}, report);
  tool.ReadCSV(kHeader, "sheet.csv");
  EXPECT_TRUE(tool.TimelineDatas().empty());
  EXPECT_EQ(out.str(), "CSV Read Complete: 0 timeline entries loaded\n");
}

class SubtitleTool : public ::testing::Test, protected TimelineFolderFixture {
 protected:
  // Both timelines start with one old clip, which lets a test tell replaced, cleared and untouched
  // tracks apart.
  SubtitleTool() {
    Write("T1", {VideoTrack(10), Track("LocalizedControl", "Localized Control Track", {Clip(0, 1, {{"Key", "Old"}})})});
    Write("T2", {VideoTrack(10), Track("LocalizedControl", "Localized Control Track", {Clip(0, 1, {{"Key", "Old2"}})})});
    // T1 has two rows, T2 has none, and Elsewhere has a row but no file in the folder.
    _sheet = Csv(std::string(kHeader) + "K1,x,First,,,T1,0.1,,2\nK2,x,Second,,,T1,3,,1.5\nK3,x,Gone,,,Elsewhere,1,,1\n");
  }
  std::filesystem::path _sheet;
};

// The second pass meets the K1 and K2 clips the first one made. Mapping that appended would leave
// four clips, or five with the old one; two means the track is emptied before it is filled.
TEST_F(SubtitleTool, MappingTwiceLeavesOneSetInSheetOrder) {
  for (int pass = 0; pass < 2; ++pass) {
    auto run = Tool("subtitles", "map", {"--csv", _sheet.string(), "--only", "T1"});
    EXPECT_EQ(run.Exit, 0) << run.Out << run.Err;
  }
  auto clips = Clips("T1", "Localized Control Track");
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0]["asset"]["Key"], "K1");
  EXPECT_EQ(clips[0]["displayName"], "First");
  EXPECT_EQ(clips[0]["start"].get<double>(), double(0.1f));  // read as single precision, widened
  EXPECT_EQ(clips[1]["asset"]["Key"], "K2");
  EXPECT_DOUBLE_EQ(clips[1]["duration"].get<double>(), 1.5);
  // T2 was not listed: untouched.
  EXPECT_EQ(Clips("T2", "Localized Control Track")[0]["asset"]["Key"], "Old2");
}

// Without --only both timelines are listed. T1 is mapped and T2 skipped, and a skip is only a
// warning, so the run still exits with 0. Elsewhere is in neither count.
TEST_F(SubtitleTool, ListedTimelinesTheSheetLacksAreSkipped) {
  auto run = Tool("subtitles", "map", {"--csv", _sheet.string()});
  EXPECT_EQ(run.Exit, 0) << run.Out << run.Err;
  EXPECT_NE(run.Out.find("warning: No CSV data found for: T2"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("Mapping Complete - Mapped: 1, Skipped: 1"), std::string::npos);
  EXPECT_EQ(Clips("T2", "Localized Control Track")[0]["asset"]["Key"], "Old2");
}

TEST_F(SubtitleTool, ATimelineWithoutTheTrackKeepsItsClips) {
  // Its subtitle clips sit on a track of another name and kind: nothing to build on.
  Write("T1", {VideoTrack(10), Track("DialogControl", "Dialog Control Track", {DialogClip(0, 1, "End")})});
  // Taken after T1 is rewritten, so the comparison covers the run alone.
  const auto before = Snapshot();
  auto run = Tool("subtitles", "map", {"--csv", _sheet.string(), "--only", "T1"});
  EXPECT_EQ(run.Exit, 1);
  EXPECT_NE(run.Out.find("No LocalizedControlTrack found in Timeline: T1"), std::string::npos) << run.Out;
  EXPECT_EQ(Snapshot(), before);
  // Adding the track first makes the mapping work.
  EXPECT_EQ(Tool("subtitles", "add-track", {"--only", "T1"}).Exit, 0);
  EXPECT_EQ(Tool("subtitles", "map", {"--csv", _sheet.string(), "--only", "T1"}).Exit, 0);
  EXPECT_EQ(Clips("T1", "Localized Control Track").size(), 2u);
}

// Where map leaves a timeline without rows as it was, rebuild empties it too: T2 loses Old2
// although the sheet never names it.
TEST_F(SubtitleTool, RebuildClearsEveryTimelineAndBuildsTheSheetsOnes) {
  auto run = Tool("subtitles", "rebuild", {"--csv", _sheet.string()});
  EXPECT_EQ(run.Exit, 0) << run.Out << run.Err;
  EXPECT_EQ(Clips("T1", "Localized Control Track").size(), 2u);
  EXPECT_TRUE(Clips("T2", "Localized Control Track").empty());
  // The timeline the folder lacks is passed over without a word beyond the search line.
  EXPECT_NE(run.Out.find("find Key Elsewhere \n"), std::string::npos);
  EXPECT_EQ(run.Out.find("in TimelineAsset Elsewhere"), std::string::npos);
}

TEST_F(SubtitleTool, ClearEmptiesTheListedTimelinesOnly) {
  auto run = Tool("subtitles", "clear", {"--only", "T2"});
  EXPECT_EQ(run.Exit, 0);
  EXPECT_NE(run.Out.find("Cleared LocalizedControlTrack clips from 1 assets"), std::string::npos);
  EXPECT_TRUE(Clips("T2", "Localized Control Track").empty());
  // The one clip left is the old one from the fixture.
  EXPECT_EQ(Clips("T1", "Localized Control Track").size(), 1u);
}

}  // namespace
