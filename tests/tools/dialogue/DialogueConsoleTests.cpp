/*
 * Checks the dialogue console in two ways: in process, by feeding scripted text to Run and
 * comparing what it prints, and, where HALFDAY_DIALOGUE_TOOL is defined, as a separate program
 * started through the shell. The in-process tests go through Play, which builds its own dialogue
 * system, preferences and output stream for each call, so no slot or story variable carries over
 * from one test to the next. The program tests go through RunTool, and there a preferences file on
 * disk is what links one run to another.
 */
#include "tests/engine/dialogue/DialogueFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"
#include "tools/halfday-dialogue/DialogueConsole.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The log capture is declared first, so it is in place before the story database loads and is
// destroyed after everything that might still log. The exit code is handed back only to callers
// that pass a pointer.
std::string Play(const std::string& conversation, const std::string& input, int* exitCode = nullptr) {
  TestSupport::LogCapture log;
  Engine::DialogueSystem dialogue(TestSupport::LoadStoryDatabase());
  Engine::MemorySlotPreferences preferences;
  std::ostringstream out;
  Tools::DialogueConsole console(dialogue, preferences, out);
  std::istringstream in(input);
  int code = console.Run(conversation, in);
  if (exitCode) *exitCode = code;
  return out.str();
}

// Locked responses keep their number in the menu, so "Stay" is 2 although it is the first one that
// can be chosen. The input 1 is refused and the menu printed again, then 2 is played.
TEST(DialogueConsole, PlaysAConversationWithLockedAndChosenResponses) {
  std::string out = Play("Teyra_Day", "1\n2\n");
  EXPECT_EQ(out,
            "Teyra: Good morning.\n"
            "  1. [locked: (Item['Brain'].Amount >= 125)] Go with her\n"
            "  2. Stay\n"
            "  3. Ask about the garden\n"
            "response 1 cannot be chosen\n"
            "  1. [locked: (Item['Brain'].Amount >= 125)] Go with her\n"
            "  2. Stay\n"
            "  3. Ask about the garden\n"
            "> Stay\n"
            "Teyra: See you.\n"
            "(conversation Teyra_Day ended)\n");
}

// Commands are still read after 2 has played "Stay". Slot 2 is never saved, so it gives both the
// empty answer and the failed load.
TEST(DialogueConsole, SavesAndLoadsSlots) {
  std::string out = Play("Teyra_Day", "save 1\n2\nhas 1\nhas 2\nload 1\nstore\nload 2\nbogus\nquit\n3\n");
  EXPECT_NE(out.find("saved slot 1\n"), std::string::npos);
  EXPECT_NE(out.find("slot 1 holds a saved game\nslot 2 is empty\nloaded slot 1\n"), std::string::npos);
  // The slot was saved before "Stay" raised the relationship.
  EXPECT_NE(out.find("\"Room\":\"Garden\",\"TempRelationship\":0}"), std::string::npos);
  EXPECT_NE(out.find("\"SaveSlot\":0"), std::string::npos);
  EXPECT_NE(out.find("could not load slot 2\n"), std::string::npos);
  EXPECT_NE(out.find("unknown command \"bogus\""), std::string::npos);
  EXPECT_EQ(out.find("> Ask"), std::string::npos);  // nothing after quit
}

TEST(DialogueConsole, AMissingConversationIsAnError) {
  int code = 0;
  std::string out = Play("Nope", "", &code);
  EXPECT_EQ(code, 3);
  EXPECT_NE(out.find("Nope"), std::string::npos);
}

#ifdef HALFDAY_DIALOGUE_TOOL
std::string RunTool(const std::string& arguments, const std::string& input, int& status) {
  // Tests run in parallel processes: each run gets its own input file.
  static int runs = 0;
  // The process id keeps parallel processes apart and the counter keeps successive runs within one
  // process apart.
  auto inputPath = std::filesystem::temp_directory_path() /
                   ("halfday-dialogue-input-" + std::to_string(TestSupport::ThisProcessId()) + "-" + std::to_string(++runs) + ".txt");
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // shell opens the file.
  std::ofstream(inputPath) << input;
  std::string command = std::string(HALFDAY_DIALOGUE_TOOL) + " " + arguments + " < " + inputPath.string() + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buffer{};
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  // The output is read to its end first, since a child with a full pipe would block. The result is
  // a wait status, which callers must unpack with WEXITSTATUS.
  status = pclose(pipe);
  std::filesystem::remove(inputPath);
  return out;
}

TEST(DialogueTool, RunsFromTheCommandLineAndRefusesABadDatabase) {
  int status = 0;
  std::string db = TestSupport::DialogueFixturePath().string();
  std::string out = RunTool(db + " Teyra_Day", "3\n", status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(out.find("Teyra: It grows.\n(conversation Teyra_Day ended)"), std::string::npos) << out;

  auto badPath = std::filesystem::temp_directory_path() / ("halfday-dialogue-bad-" + std::to_string(TestSupport::ThisProcessId()) + ".json");
  // Entry 0 links to entry 4, which the conversation does not hold, so loading must fail with exit
  // code 2.
  std::ofstream(badPath) << R"({"version":1,"conversations":[{"id":1,"title":"A","entries":[{"id":0,"links":[{"entryId":4}]}]}]})";
  out = RunTool(badPath.string() + " A", "", status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(out.find("missing entry 4"), std::string::npos) << out;
  std::filesystem::remove(badPath);

  RunTool("", "", status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(DialogueTool, SlotsInAPreferencesFileOutliveTheRun) {
  int status = 0;
  std::string db = TestSupport::DialogueFixturePath().string();
  auto prefs = std::filesystem::temp_directory_path() / ("halfday-dialogue-tool-prefs-" + std::to_string(TestSupport::ThisProcessId()) + ".json");
  // A process id can come round again, so a file left by an earlier run must not supply slot 4.
  std::filesystem::remove(prefs);
  RunTool(db + " Teyra_Day " + prefs.string(), "2\nsave 4\n", status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string out = RunTool(db + " Teyra_Day " + prefs.string(), "has 4\nload 4\nstore\n", status);
  EXPECT_NE(out.find("slot 4 holds a saved game\nloaded slot 4\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\"SaveSlot\":7"), std::string::npos) << out;
  std::filesystem::remove(prefs);
}
#endif

}  // namespace
