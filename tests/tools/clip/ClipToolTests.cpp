// The clip tool run headless on the virtual clock over counter clips: it plays each timeline,
// prints each switch's latency the same way every run, and fails on a clip that shows nothing.
#include "tests/engine/video/VideoTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>

using namespace VideoTests;

namespace {

// The name and url go into the JSON unescaped, so they must hold no quotes or backslashes. The
// stream is a temporary and closes at the end of the statement, so the file is complete on return.
void WriteTimeline(const TempFolder& folder, const std::string& name, const std::string& url) {
  std::ofstream(folder / (name + ".json")) << R"({"name": ")" << name << R"(", "tracks": [
    {"name": "Video Track", "kind": "Video", "clips": [
      {"start": 0, "duration": 2, "asset": {"videoMode": 1, "url": ")" << url << R"(", "mute": true}}]}]})";
}

// Merges stderr into the returned text, so error messages can be searched too. status receives the
// raw value from pclose, which callers decode with WIFEXITED and WEXITSTATUS.
std::string RunTool(const std::string& arguments, int& status) {
  const std::string command = std::string(HALFDAY_CLIP_TOOL) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buffer{};
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  // Closed after reading to the end, so a tool with much output is not cut off or left blocked on
  // a full pipe.
  status = pclose(pipe);
  return out;
}

class ClipTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TempFolder();
    std::filesystem::create_directories(*folder / "data/Videos");
    MakeCounterClip(*folder, "data/Videos/a.mp4", 2.0, false);
    MakeCounterClip(*folder, "data/Videos/b.mp4", 2.0, true);
    WriteTimeline(*folder, "Clip_A", "Videos/a.mp4");
    WriteTimeline(*folder, "Clip_B", "Videos/b.mp4");
    // No such video is made, so this timeline is valid but has nothing to show.
    WriteTimeline(*folder, "Clip_Gone", "Videos/missing.mp4");
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  // Turns names split at spaces into paths after the shared options. Repeats are kept, so "Clip_A
  // Clip_B Clip_A" passes the first file twice and makes the tool switch back.
  static std::string Arguments(const std::string& timelines) {
    std::string args = "--headless --hold 0.5 --data-dir " + (*folder / "data").string();
    std::istringstream names(timelines);
    for (std::string name; names >> name;) args += " " + (*folder / (name + ".json")).string();
    return args;
  }
  // Shared by the tests of the suite, which only read from it.
  static inline TempFolder* folder = nullptr;
};

TEST_F(ClipTool, SwitchesBetweenTimelinesAndPrintsEachLatency) {
  int status = 0;
  const std::string out = RunTool(Arguments("Clip_A Clip_B Clip_A"), status);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  // Group 1 is the kind of line, group 2 the timeline and group 3 the latency with one decimal.
  const std::regex line(R"((start|switch to) '(Clip_A|Clip_B)': ([0-9]+\.[0-9]) ms)");
  std::vector<std::string> seen;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    seen.push_back((*it)[1].str() + " " + (*it)[2].str());
  EXPECT_EQ(seen, (std::vector<std::string>{"start Clip_A", "switch to Clip_B", "switch to Clip_A"})) << out;

  // The virtual clock counts frames, not work: a second run prints the same latencies.
  const std::string again = RunTool(Arguments("Clip_A Clip_B Clip_A"), status);
  auto latencies = [&](const std::string& text) {
    std::vector<std::string> ms;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
      ms.push_back((*it)[3].str());
    return ms;
  };
  // Compared as printed text. The check for three lines above keeps two empty lists from passing
  // unnoticed.
  EXPECT_EQ(latencies(again), latencies(out)) << out << "\n" << again;
}

// Tells two failures apart by exit status: 1 when a timeline cannot be loaded or shown, 2 when the
// command line itself is wrong.
TEST_F(ClipTool, AClipThatShowsNothingFailsTheRunAndBadArgumentsAreRefused) {
  int status = 0;
  std::string out = RunTool(Arguments("Clip_A Clip_Gone"), status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  EXPECT_NE(out.find("'Clip_Gone': no video frame shown"), std::string::npos) << out;

  // No timeline is given.
  out = RunTool("--headless", status);
  EXPECT_EQ(WEXITSTATUS(status), 2) << out;
  // The timeline exists, so the hold value, which is not a number, is what gets refused.
  out = RunTool("--headless --hold soon " + (*folder / "Clip_A.json").string(), status);
  EXPECT_EQ(WEXITSTATUS(status), 2) << out;
  // Well-formed arguments with a missing file give 1, not 2.
  out = RunTool("--headless " + (*folder / "Nowhere.json").string(), status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  EXPECT_NE(out.find("Nowhere.json"), std::string::npos) << "the error names the file: " << out;
}

}  // namespace
