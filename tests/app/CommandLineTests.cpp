/*
 * Checks what ParseCommandLine makes of valid arguments and which message it gives for refused
 * ones. A refusal is an empty result plus a text in error. The texts are compared in full, so a
 * change of wording in the parser has to be repeated here.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ParsesOptionsAndTheScene) {
  std::string error;
  // Menu becomes the scene because it is the one word that is neither an option nor an option's
  // value.
  auto line = ParseCommandLine(
      {"--headless", "--frames", "12", "--data-dir", "/tmp/d", "--input-script", "play.json", "Menu"}, error);
  // An ASSERT ends the test here on failure, before the empty result would be dereferenced.
  ASSERT_TRUE(line);
  EXPECT_EQ(line->InputScript, "play.json");
  EXPECT_TRUE(line->Headless);
  EXPECT_EQ(line->Frames, 12);
  EXPECT_EQ(line->DataDir, "/tmp/d");
  EXPECT_EQ(line->Scene, "Menu");
  // A play script runs in a window too.
  auto played = ParseCommandLine({"--script", "demo.script", "--event-log", "demo.log", "--screenshots", "shots"}, error);
  ASSERT_TRUE(played) << error;
  EXPECT_EQ(played->PlayScript, "demo.script");
  EXPECT_EQ(played->EventLog, "demo.log");
  EXPECT_EQ(played->Screenshots, "shots");
  EXPECT_FALSE(played->Headless);
  // An empty list is valid and gives the default scene.
  auto defaults = ParseCommandLine({}, error);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->Scene, "Starter");
  EXPECT_FALSE(defaults->Headless);
}

TEST(CommandLine, RefusesBadArguments) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Some rows fail through what is absent: --input-script play.json is refused here but accepted
  // above, where --headless stands with it.
  const Case cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames needs a whole number of frames, not 'ten'"},
      {{"--frames", "-3"}, "--frames needs a whole number of frames, not '-3'"},
      {{"--fast"}, "unknown option --fast"},
      {{"A", "B"}, "only one scene can be given"},
      {{"--input-script"}, "--input-script needs a value"},
      {{"--input-script", "play.json"}, "--input-script plays only with --headless"},
      {{"--script"}, "--script needs a value"},
      {{"--event-log", "demo.log"}, "--event-log and --screenshots belong to a --script run"},
      {{"--screenshots", "shots"}, "--event-log and --screenshots belong to a --script run"},
      {{"--headless", "--script", "a.script", "--input-script", "b.json"},
       "--script and --input-script cannot be played together"},
  };
  for (const Case& c : cases) {
    // Made anew for each row, so a message from the row before cannot satisfy the comparison.
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
