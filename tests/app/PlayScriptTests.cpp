// Reading play scripts: every step kind from a readable script, and each bad line refused with
// the file and line before anything runs.
#include "app/script/PlayScript.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Halfday::Script;

TEST(PlayScriptReading, EveryStepKindWithItsLineAndArguments) {
  // The layout is part of the test: a first line ending in CRLF, a trailing comment, a blank line,
  // an indented step and a last line with no line end.
  const char* text =
      "# start-up\r\n"
      "wait 1.5\n"
      "wait 2s   # seconds may carry an s\n"
      "\n"
      "wait event OnGameStart within 10\n"
      "wait event OnTextLanguageChanged TH within 3\n"
      "wait screen UIDaySelector within 4.5\n"
      "  click UIMainMenu/NewGameBtn\n"
      "touch NewGameBtn\n"
      "pad Panel/Buttons/AcceptButton\n"
      "key escape\n"
      "button buttonEast\n"
      "screenshot day-map_1\n"
      "expect text Response3/Condition/Brain/Percent 10 %\n"
      "expect text Response3/Text \"\"\n"
      "expect locked Response3\n"
      "expect hidden Response3/Condition\n"
      "drag 640 360.5 -200 0 20";
  std::string error;
  auto script = ReadPlayScript(text, "demo.script", error);
  ASSERT_TRUE(script) << error;
  struct Expected {
    int line;
    StepKind kind;
    const char* argument;
    // The length of a plain wait, or the limit after "within"; steps with neither are expected to
    // hold 0.
    double seconds;
    // For an event wait, the value the event must carry; for a check, its kind. The text that a
    // check compares with is held apart, in Expected.
    const char* value;
  } expected[] = {
      {2, StepKind::Wait, "", 1.5, ""},
      {3, StepKind::Wait, "", 2, ""},
      {5, StepKind::WaitEvent, "OnGameStart", 10, ""},
      {6, StepKind::WaitEvent, "OnTextLanguageChanged", 3, "TH"},
      {7, StepKind::WaitScreen, "UIDaySelector", 4.5, ""},
      {8, StepKind::Click, "UIMainMenu/NewGameBtn", 0, ""},
      {9, StepKind::Touch, "NewGameBtn", 0, ""},
      {10, StepKind::Pad, "Panel/Buttons/AcceptButton", 0, ""},
      {11, StepKind::Key, "escape", 0, ""},
      {12, StepKind::Button, "buttonEast", 0, ""},
      {13, StepKind::Screenshot, "day-map_1", 0, ""},
      {14, StepKind::Expect, "Response3/Condition/Brain/Percent", 0, "text"},
      {15, StepKind::Expect, "Response3/Text", 0, "text"},
      {16, StepKind::Expect, "Response3", 0, "locked"},
      {17, StepKind::Expect, "Response3/Condition", 0, "hidden"},
      {18, StepKind::Drag, "", 0, ""},
  };
  // Stops the test on a mismatch, since the loop below would index past the end of a shorter list.
  // Eighteen lines less the comment line and the blank one give 16 steps.
  ASSERT_EQ(script->Steps.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Step& step = script->Steps[i];
    SCOPED_TRACE(step.Text);
    EXPECT_EQ(step.Line, expected[i].line);
    EXPECT_EQ(step.Kind, expected[i].kind);
    EXPECT_EQ(step.Argument, expected[i].argument);
    EXPECT_DOUBLE_EQ(step.Seconds, expected[i].seconds);
    EXPECT_EQ(step.Value, expected[i].value);
  }
  // A text check's text runs to the end of the line; "" is the empty text.
  EXPECT_EQ(script->Steps[11].Expected, "10 %");
  EXPECT_EQ(script->Steps[12].Expected, "");
  // Messages quote the step as written, without its comment or indent.
  EXPECT_EQ(script->Steps[1].Text, "wait 2s");
  EXPECT_EQ(script->Steps[5].Text, "click UIMainMenu/NewGameBtn");
  EXPECT_EQ(script->Where(script->Steps[5]), "demo.script:8");
  const Step& drag = script->Steps.back();
  // Comparing floats exactly is sound here, because all four numbers, 360.5 included, have exact
  // binary forms.
  EXPECT_EQ((std::vector<float>{drag.X, drag.Y, drag.DX, drag.DY}), (std::vector<float>{640, 360.5f, -200, 0}));
  EXPECT_EQ(drag.Frames, 20);
}

// The rows probe the edges of each rule. A wait takes neither a negative number nor nan, which
// many number parsers accept, and a limit of 0 is refused. A drag's frame count must be whole,
// with 0 and 601 both turned down. OnLoadSceneProgress is refused just as an unknown name is,
// because the log leaves that event out.
TEST(PlayScriptReading, ABadLineIsRefusedWithItsFileAndLine) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"jump Probe", "x.script:2: unknown step \"jump\""},
      {"click", "x.script:2: \"click\" takes one object path"},
      {"click A B", "x.script:2: \"click\" takes one object path"},
      {"wait soon", "x.script:2: \"soon\" is not a number of seconds"},
      {"wait -1", "x.script:2: \"-1\" is not a number of seconds"},
      {"wait nan", "x.script:2: \"nan\" is not a number of seconds"},
      {"wait event OnGameStart", "x.script:2: expected \"wait SECONDS\""},
      {"wait event OnGameStart within 0", "x.script:2: \"0\" is not a limit in seconds"},
      {"wait event OnGameStart within ever", "x.script:2: \"ever\" is not a limit in seconds"},
      {"wait event OnNoSuchThing within 1", "x.script:2: \"OnNoSuchThing\" is not a hub event the log keeps"},
      {"wait event OnLoadSceneProgress within 1", "\"OnLoadSceneProgress\" is not a hub event the log keeps"},
      {"wait screen UIDaySelector Big within 1", "x.script:2: expected \"wait SECONDS\""},
      {"screenshot ../outside", "x.script:2: a picture name is letters, digits, '_' and '-' only"},
      {"expect text Probe", "x.script:2: expected \"expect text PATH TEXT\""},
      {"expect locked", "x.script:2: expected \"expect text PATH TEXT\""},
      {"expect bright Probe", "x.script:2: expected \"expect text PATH TEXT\""},
      {"drag 1 2 3 4", "x.script:2: expected \"drag X Y DX DY FRAMES\""},
      {"drag 1 2 3 4 0", "x.script:2: expected \"drag X Y DX DY FRAMES\""},
      {"drag 1 2 3 4 2.5", "x.script:2: expected \"drag X Y DX DY FRAMES\""},
      {"drag left 2 3 4 5", "x.script:2: expected \"drag X Y DX DY FRAMES\""},
      {"drag 1 2 nan 4 5", "x.script:2: expected \"drag X Y DX DY FRAMES\""},
      {"drag 1 2 3 4 601", "x.script:2: expected \"drag X Y DX DY FRAMES\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    // The good lines on either side show that one bad line refuses the whole script, with no steps
    // handed back from the rest.
    EXPECT_FALSE(ReadPlayScript(std::string("wait 1\n") + c.line + "\nwait 1\n", "x.script", error));
    // Looks for a part of the message, so a row may give just its beginning or leave out the file
    // and line.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(PlayScriptReading, AMissingFileIsAnErrorNotAnEmptyScript) {
  std::string error;
  // A script without steps would count as true here, so the missing file has to yield no script at
  // all, and the message must name the path.
  EXPECT_FALSE(LoadPlayScript("/nonexistent/demo.script", error));
  EXPECT_NE(error.find("/nonexistent/demo.script"), std::string::npos) << error;
}

}  // namespace
