// halfday-timeline dialogue: the choice, end, chat and game-over clips placed from CSV files, the
// bad lines reported by line with the timeline left as it was.
#include "tests/tools/timeline/TimelineToolRun.h"

#include <gtest/gtest.h>

using namespace TimelineToolTests;

namespace {

// The shared timeline has a 60 s video and two dialog clips, at 5 s and 10 s. Having two lets a
// test tell a change to the last clip from a change to all of them.
class DialogueTool : public ::testing::Test, protected TimelineFolderFixture {
 protected:
  DialogueTool() {
    Write("Choice_S1", {VideoTrack(60), Track("DialogControl", "Dialog Control Track",
                                              {DialogClip(5, 1, "End"), DialogClip(10, 2, "Continue")})});
  }
  // The tool works on the last clip of the track for choices, ends and game-overs, so this is the
  // clip that those tests look at.
  nlohmann::json LastDialog(const std::string& name) const { return Clips(name, "Dialog Control Track").back(); }
};

// The CSV time 42.5 less one second gives a start of 41.5, and the rest of the 60 s video gives a
// duration of 18.5. The clip's old start and length of 10 and 2 play no part.
TEST_F(DialogueTool, AChoiceStartsASecondEarlyAndRunsToTheVideosEnd) {
  auto run = Tool("dialogue", "choice", {"--csv", Csv("Choice_S1,42.5\n").string()});
  EXPECT_EQ(run.Exit, 0) << run.Out << run.Err;
  auto clip = LastDialog("Choice_S1");
  EXPECT_DOUBLE_EQ(clip["start"].get<double>(), 41.5);
  EXPECT_DOUBLE_EQ(clip["duration"].get<double>(), 18.5);
  // Only the last clip moves; the video holds its last frame.
  EXPECT_DOUBLE_EQ(Clips("Choice_S1", "Dialog Control Track")[0]["start"].get<double>(), 5);
  auto video = Clips("Choice_S1", "Video Track")[0]["asset"];
  EXPECT_EQ(video["loop"], false);
  EXPECT_EQ(video["holdOnLastFrame"], true);
  // The value is a float widened to double, which is not equal to the double 0.1, so an exact
  // comparison with plain 0.1 would fail.
  EXPECT_EQ(video["endHoldEpsilonSeconds"].get<double>(), double(0.1f));
  EXPECT_NE(run.Out.find("data Choice_S1 : 41.5 duration : 18.5"), std::string::npos) << run.Out;
}

TEST_F(DialogueTool, BadChoiceLinesAreReportedByLineAndLeaveTheClip) {
  struct Row {
    const char* csv;
    int exit;
    const char* said;  // part of stdout
  };
  // The words nan and inf are refused like any other text, and so is 1e50, which is beyond the
  // range of a float. The time 70 is a valid number, but its start of 69 lies past the end of the
  // 60 s video.
  const Row rows[] = {
      {"Choice_S1,soon\n", 1, "sheet1.csv:1: choice time 'soon' is no number"},
      {"Choice_S1,nan\n", 1, "is no number"},
      {"Choice_S1,inf\n", 1, "is no number"},
      {"Choice_S1,1e50\n", 1, "is no number"},
      {"Choice_S1\n", 1, "sheet1.csv:1: line has 1 field(s), 2 needed"},
      {"Choice_S1,70\n", 1, "leaves no time before the video's end"},
      {"Nobody,4\n", 1, "timelineAsset Nobody not found "},
  };
  // Taken once before all rows, so each row is also checked against changes left by the rows
  // before it.
  const auto before = Snapshot();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.csv);
    // The same file is overwritten for each row, which keeps the name in the expected messages
    // fixed at sheet1.csv.
    WriteAll(Folder().parent_path() / "sheet1.csv", row.csv);
    auto run = Tool("dialogue", "choice", {"--csv", (Folder().parent_path() / "sheet1.csv").string()});
    EXPECT_EQ(run.Exit, row.exit) << run.Out << run.Err;
    EXPECT_NE(run.Out.find(row.said), std::string::npos) << run.Out;
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(DialogueTool, EarlyChoicesClampAndAFinalBlankLineIsNoFault) {
  // A CRLF file reads like an LF one; the choice under 1 s starts at 0 with a warning.
  auto run = Tool("dialogue", "choice", {"--csv", Csv("Choice_S1,0.5\r\n").string()});
  EXPECT_EQ(run.Exit, 0) << run.Out << run.Err;
  EXPECT_NE(run.Out.find("under 1 s"), std::string::npos);
  EXPECT_DOUBLE_EQ(LastDialog("Choice_S1")["start"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(LastDialog("Choice_S1")["duration"].get<double>(), 60);
}

// Both lines are reported in one run, so a timeline that cannot be changed does not stop the
// reading. The first has no video track to measure against, the second has a dialog track without
// a clip to move.
TEST_F(DialogueTool, TimelinesWithoutVideoOrClipsAreLeftAlone) {
  Write("NoVideo", {Track("DialogControl", "Dialog Control Track", {DialogClip(1, 1, "Continue")})});
  Write("Empty", {VideoTrack(30), Track("DialogControl", "Dialog Control Track")});
  const auto before = Snapshot();
  auto run = Tool("dialogue", "choice", {"--csv", Csv("NoVideo,4\nEmpty,4\n").string()});
  EXPECT_EQ(run.Exit, 1);
  EXPECT_NE(run.Out.find("track is null NoVideo"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("'Empty': dialog-control track 'Dialog Control Track' holds no clip; skipped"),
            std::string::npos);
  EXPECT_EQ(Snapshot(), before);
}

// The last clip moves to 20 - 0.1 and shrinks to 0.1 s when its type is Continue or
// ContinueAndEnd. With the other four types it stays at 4 with a length of 2.
TEST_F(DialogueTool, EndClipsMoveToTheLastTenthOnlyForContinueTypes) {
  const char* types[] = {"Continue", "ContinueAndEnd", "End", "SendMessage", "GameEnd", "GameOver"};
  for (const char* type : types)
    Write(std::string("End_") + type, {VideoTrack(20), Track("DialogControl", "Dialog Control Track",
                                                             {DialogClip(1, 1, "End"), DialogClip(4, 2, type)})});
  // The CSV names only Choice_S1, yet the End_ timelines are the ones that change, so a timeline
  // need not be listed here to be processed.
  auto run = Tool("dialogue", "end", {"--csv", Csv("Choice_S1,42.5\n").string()});
  EXPECT_EQ(run.Exit, 0) << run.Out << run.Err;
  for (const char* type : types) {
    SCOPED_TRACE(type);
    auto clip = LastDialog(std::string("End_") + type);
    const bool moves = std::string(type).starts_with("Continue");
    EXPECT_DOUBLE_EQ(clip["start"].get<double>(), moves ? 20 - double(0.1f) : 4);
    EXPECT_DOUBLE_EQ(clip["duration"].get<double>(), moves ? double(0.1f) : 2);
  }
}

// The two old clips are replaced, not added to. Each CSV line becomes one message clip in file
// order, and a closing clip follows that ends with the 30 s video, which makes three. Here a name
// may appear on several lines, unlike in the game-over file.
TEST_F(DialogueTool, ChatRebuildsMessagesAndTheClosingClip) {
  Write("Chat_S1_CHAT", {VideoTrack(30), Track("DialogControl", "Dialog Control Track",
                                               {DialogClip(1, 1, "Continue"), DialogClip(2, 1, "End")})});
  auto run = Tool("dialogue", "chat", {"--csv", Csv("Chat_S1_CHAT,3\nChat_S1_CHAT,7.25\n").string()});
  EXPECT_EQ(run.Exit, 0) << run.Out << run.Err;
  auto clips = Clips("Chat_S1_CHAT", "Dialog Control Track");
  ASSERT_EQ(clips.size(), 3u);
  const double tenth = double(0.1f);
  // The closing clip starts at 30 less the widened float and has an empty display name, while the
  // messages are all called ChatMessage.
  struct Want {
    double start;
    const char* type;
    const char* name;
  } wants[] = {{3, "SendMessage", "ChatMessage"}, {7.25, "SendMessage", "ChatMessage"}, {30 - tenth, "ContinueAndEnd", ""}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(clips[i]["start"].get<double>(), wants[i].start);
    EXPECT_EQ(clips[i]["duration"].get<double>(), tenth);
    EXPECT_EQ(clips[i]["asset"]["DialogueType"], wants[i].type);
    EXPECT_EQ(clips[i]["displayName"], wants[i].name);
  }
}

// There are two ways to a negative start: the CSV gives -2 directly, or the video is too short for
// the closing clip, as 0.05 - 0.1 is below zero. Either must be found before the old clips are
// removed, or the timeline would lose them.
TEST_F(DialogueTool, ChatTimesThatWouldGoNegativeKeepTheOldClips) {
  Write("Neg_CHAT", {VideoTrack(30), Track("DialogControl", "Dialog Control Track", {DialogClip(1, 1, "Continue")})});
  Write("Short_CHAT", {VideoTrack(0.05), Track("DialogControl", "Dialog Control Track", {DialogClip(0, 0.05, "Continue")})});
  const auto before = Snapshot();
  auto run = Tool("dialogue", "chat", {"--csv", Csv("Neg_CHAT,-2\nShort_CHAT,0\n").string()});
  EXPECT_EQ(run.Exit, 1);
  EXPECT_NE(run.Out.find("'Neg_CHAT': message time -2 is negative"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("'Short_CHAT': the video lasts 0.05 s"), std::string::npos) << run.Out;
  EXPECT_EQ(Snapshot(), before);
  // A time that is no number ends the reading, as an empty name does.
  run = Tool("dialogue", "chat", {"--csv", Csv("Neg_CHAT,x\n").string()});
  EXPECT_NE(run.Out.find("message time 'x' is no number"), std::string::npos) << run.Out;
  run = Tool("dialogue", "chat", {"--csv", Csv(",3\n").string()});
  EXPECT_NE(run.Out.find("key is empty"), std::string::npos) << run.Out;
  EXPECT_EQ(Snapshot(), before);
}

// The mode has to match in exact case to set the type, but the reference is written either way. So
// "gameover" leaves Continue in place, still stores K2, and the run exits with 0.
TEST_F(DialogueTool, GameOverSetsTypeAndReference) {
  Write("Over_S1", {VideoTrack(10), Track("DialogControl", "Dialog Control Track", {DialogClip(9, 1, "Continue")})});
  Write("Lower_S1", {VideoTrack(10), Track("DialogControl", "Dialog Control Track", {DialogClip(9, 1, "Continue")})});
  auto run = Tool("dialogue", "gameover", {"--csv", Csv("Over_S1,GameEnd,End_Key\r\nLower_S1,gameover,K2\n").string()});
  EXPECT_EQ(run.Exit, 0) << run.Out << run.Err;
  EXPECT_EQ(LastDialog("Over_S1")["asset"]["DialogueType"], "GameEnd");
  EXPECT_EQ(LastDialog("Over_S1")["asset"]["StringReference"], "End_Key");  // the carriage return is gone
  EXPECT_EQ(LastDialog("Lower_S1")["asset"]["DialogueType"], "Continue");   // only exact modes set the type
  EXPECT_EQ(LastDialog("Lower_S1")["asset"]["StringReference"], "K2");
  // A name twice ends the reading at the second.
  run = Tool("dialogue", "gameover", {"--csv", Csv("Over_S1,GameOver,A\nOver_S1,GameOver,B\n").string()});
  EXPECT_EQ(run.Exit, 1);
  EXPECT_NE(run.Out.find(":2: Key is contain Over_S1"), std::string::npos) << run.Out;
  EXPECT_EQ(LastDialog("Over_S1")["asset"]["StringReference"], "A");
}

TEST_F(DialogueTool, MixerGroupGoesOnEveryVideoClip) {
  auto run = Tool("dialogue", "mixer", {"--group", "Video"});
  EXPECT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(Clips("Choice_S1", "Video Track")[0]["asset"]["audioMixerGroup"]["default"], "Video");
  // Without a group name the command is refused as a bad argument and does not fall back to a
  // default.
  EXPECT_EQ(Tool("dialogue", "mixer").Exit, 2);
}

}  // namespace
