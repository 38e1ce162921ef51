#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ParsesOptionsAndTheScene) {
  std::string error;
  auto line = ParseCommandLine(
      {"--headless", "--frames", "12", "--data-dir", "/tmp/d", "--input-script", "play.json", "Menu"}, error);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->InputScript, "play.json");
  EXPECT_TRUE(line->Headless);
  EXPECT_EQ(line->Frames, 12);
  EXPECT_EQ(line->DataDir, "/tmp/d");
  EXPECT_EQ(line->Scene, "Menu");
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
  const Case cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames needs a whole number of frames, not 'ten'"},
      {{"--frames", "-3"}, "--frames needs a whole number of frames, not '-3'"},
      {{"--fast"}, "unknown option --fast"},
      {{"A", "B"}, "only one scene can be given"},
      {{"--input-script"}, "--input-script needs a value"},
      {{"--input-script", "play.json"}, "--input-script plays only with --headless"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
