// halfday-content run on small source folders: every content rule refuses its broken source
// with the file and line, a refused run writes nothing, and a good run rewrites only what
// changed.
#include "tests/tools/content/ContentToolRun.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ContentTests;
namespace fs = std::filesystem;

namespace {

// Shared by the tests and used in place by the unchanged run, so a test that needs a broken source
// edits a copy.
const fs::path kMinimal = fs::path(HALFDAY_TEST_FIXTURES_DIR) / "content" / "minimal";

// The minimal sources copied, with one text of one file replaced (or the file removed).
void CopyWithChange(const fs::path& to, const std::string& file, const std::string& from,
                    const std::optional<std::string>& replacement) {
  // Creates the target folder itself; callers pass a path that does not exist yet.
  fs::copy(kMinimal, to, fs::copy_options::recursive);
  fs::path path = to / file;
  // nullopt removes the file and ignores from, while an empty string deletes just the matched
  // text.
  if (!replacement) {
    fs::remove(path);
    return;
  }
  std::string text = ReadAll(path);
  // Changes the first match alone, so from must be long enough to hit the intended line. The line
  // numbers in the expected errors depend on it.
  std::size_t at = text.find(from);
  // Catches a fixture that was edited without its test. ASSERT leaves this helper but not the
  // calling test, which goes on with an unchanged copy and is already marked as failed.
  ASSERT_NE(at, std::string::npos) << file << " has no \"" << from << "\"";
  text.replace(at, from.size(), *replacement);
  // Binary mode keeps the other bytes, line ends included, as they were. The temporary stream
  // closes here, before the tool reads the file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(ContentTool, TheMinimalSourcesBuildAndAnUnchangedRunWritesNothing) {
  TestSupport::TempFolder out;
  ToolRun first = RunContentTool(kMinimal, out.Path());
  ASSERT_EQ(first.Exit, 0) << first.Err;
  EXPECT_TRUE(fs::is_regular_file(out / "dialogue/story.json"));
  EXPECT_TRUE(fs::is_regular_file(out / "localization/strings/GoogleLocalTable.json"));
  // Taken before the second run, to show later that this file was not touched.
  auto stamp = fs::last_write_time(out / "dialogue/story.json");
  // A changed output is rewritten, an unchanged one left alone.
  std::ofstream(out / "localization/strings/GoogleLocalTable.json", std::ios::trunc) << "{}";
  ToolRun second = RunContentTool(kMinimal, out.Path());
  ASSERT_EQ(second.Exit, 0) << second.Err;
  // The whole output is compared: the rewritten file is named, the unchanged one is only counted.
  EXPECT_EQ(second.Out, "wrote localization/strings/GoogleLocalTable.json\n1 written, 1 unchanged\n");
  // Equal contents would not prove this, as a rewrite with the same text would pass; the unmoved
  // time does.
  EXPECT_EQ(fs::last_write_time(out / "dialogue/story.json"), stamp);
  EXPECT_NE(ReadAll(out / "localization/strings/GoogleLocalTable.json"), "{}");
}

// The key is renamed rather than deleted, so the table still parses and the actor's own key is
// what is missing. A warning leaves the exit status at 0 and the outputs are still written.
TEST(ContentTool, AnActorWithoutANameTextIsAWarningNamingItsLine) {
  TestSupport::TempFolder folder;
  CopyWithChange(folder / "source", "strings/GoogleLocalTable.txt", "key stxt_Name_Teyra", "key stxt_Name_Tayra");
  ToolRun run = RunContentTool(folder / "source", folder / "out");
  EXPECT_EQ(run.Exit, 0);
  // Compared in full, so a further warning from the minimal sources would fail here as well.
  EXPECT_EQ(run.Err, "warning: cast.txt:4: actor Teyra has no name text: key stxt_Name_Teyra is missing from "
                     "GoogleLocalTable\n");
  EXPECT_TRUE(fs::is_regular_file(folder / "out/dialogue/story.json"));
}

TEST(ContentTool, ARefusedSourceWritesNothingAtAll) {
  TestSupport::TempFolder folder;
  // The unchanged sources build with slot 11, while slot 12 is missing from the slot list, which
  // makes this one error.
  CopyWithChange(folder / "source", "conversations/Teyra.txt", "Variable['SaveSlot'] = 11", "Variable['SaveSlot'] = 12");
  fs::create_directories(folder / "out/dialogue");
  // An older output shows that a refused run leaves existing files alone, not just that it creates
  // none.
  std::ofstream(folder / "out/dialogue/story.json") << "old";
  ToolRun run = RunContentTool(folder / "source", folder / "out");
  EXPECT_EQ(run.Exit, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("1 error(s); nothing written"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadAll(folder / "out/dialogue/story.json"), "old");
  // The strings were not changed, yet their output is held back too: one error stops the whole
  // run.
  EXPECT_FALSE(fs::exists(folder / "out/localization"));
}

// One row of the table below: a single edit to the minimal sources and the error it must cause.
struct Refusal {
  // Shown with a failure, to tell which row it came from.
  const char* Name;
  const char* File;
  // Must occur in File, unless the file is removed.
  const char* From;
  std::optional<std::string> To;  // nullopt: the file is removed
  // Looked for anywhere in stderr, so the tool may print more around it.
  const char* Error;
};

TEST(ContentTool, EachBrokenRuleIsRefusedWithItsFileAndLine) {
  const Refusal refusals[] = {
      {"unknown actor of a conversation", "conversations/Teyra.txt", "Teyra_Day1 Teyra", "Teyra_Day1 Tayra",
       "conversations/Teyra.txt:1: unknown actor \"Tayra\""},
      {"unknown actor in a script", "conversations/Teyra.txt", "Actor['Teyra'].DayNode", "Actor['Tayra'].DayNode",
       "conversations/Teyra.txt:8: unknown actor \"Tayra\""},
      {"unknown actor field in the cast", "cast.txt", "  Room ClassRoom", "  Rooms ClassRoom",
       "cast.txt:9: unknown actor field \"Rooms\""},
      {"unknown actor field in a script", "conversations/Teyra.txt", "'Teyra'].DayNode", "'Teyra'].DayNodes",
       "conversations/Teyra.txt:8: unknown actor field \"DayNodes\""},
      {"unknown item", "conversations/Teyra.txt", "Item['Brain'].Amount = Item", "Item['Brains'].Amount = Item",
       "conversations/Teyra.txt:6: unknown item \"Brains\""},
      {"unknown item in a condition", "conversations/Teyra.txt", "(Item['Brain'].Amount >= 25)",
       "(Item['Bran'].Amount >= 25)", "conversations/Teyra.txt:14: unknown item \"Bran\""},
      {"unknown variable", "conversations/Teyra.txt", "Variable['SaveSlot']", "Variable['SaveSlots']",
       "conversations/Teyra.txt:7: unknown variable \"SaveSlots\""},
      {"unknown conversation in the cast", "cast.txt", "DayConversation Teyra_Day1", "DayConversation Teyra_Day9",
       "cast.txt:4: DayConversation of Teyra names unknown conversation \"Teyra_Day9\""},
      {"unknown conversation in a script", "conversations/Teyra.txt", "Variable['SaveSlot'] = 11",
       "Actor['Teyra'].NightConversation = 'Teyra_Night9'",
       "conversations/Teyra.txt:7: Teyra.NightConversation is set to unknown conversation \"Teyra_Night9\""},
      {"a key the game reads is missing", "strings/GoogleLocalTable.txt", "key stxt_Popup_Confirm",
       "key stxt_Popup_Confirmed", "strings/GoogleLocalTable.txt: the game's key stxt_Popup_Confirm is missing"},
      {"unknown room", "cast.txt", "Room ClassRoom", "Room Kitchen", "cast.txt:9: unknown room \"Kitchen\""},
      {"Clip written before the node", "conversations/Teyra.txt",
       "    script Actor['Teyra'].DayNode = 'Teyra_B'\n    script Variable['Clip'] = 'Teyra_B'",
       "    script Variable['Clip'] = 'Teyra_B'\n    script Actor['Teyra'].DayNode = 'Teyra_B'",
       "conversations/Teyra.txt:8: the script writes Clip before Teyra's DayNode or NightNode"},
      {"Clip other than the node", "conversations/Teyra.txt", "Variable['Clip'] = 'Teyra_B'",
       "Variable['Clip'] = 'Teyra_C'",
       "conversations/Teyra.txt:9: Clip is set to \"Teyra_C\" but Teyra's node to \"Teyra_B\""},
      {"a written slot missing from the slot list", "conversations/Teyra.txt", "Variable['SaveSlot'] = 11",
       "Variable['SaveSlot'] = 12",
       "conversations/Teyra.txt:7: slot 12 is written but missing from the slot list (slots.txt)"},
      {"a slot written from a computed value", "conversations/Teyra.txt", "Variable['SaveSlot'] = 11",
       "Variable['SaveSlot'] = 10 + 1",
       "conversations/Teyra.txt:7: SaveSlot is written as a number, so the slot list can be checked"},
      {"no slot list", "slots.txt", "", std::nullopt, "slots.txt: missing from the source folder"},
      {"a value of the wrong type", "conversations/Teyra.txt", "Variable['SaveSlot'] = 11",
       "Variable['SaveSlot'] = 'eleven'", "conversations/Teyra.txt:7: SaveSlot is a whole number, not eleven"},
      {"a script that does not compile, at the line Lua names", "conversations/Teyra.txt",
       "Variable['Clip'] = 'Teyra_B'", "Variable['Clip'] = 'Teyra_B",
       "conversations/Teyra.txt:9: the script does not compile: unfinished string"},
      {"a condition that does not compile", "conversations/Teyra.txt", "(Item['Brain'].Amount >= 25)", "(Item[",
       "conversations/Teyra.txt:14: the condition does not compile: unexpected symbol"},
      {"a response without its Thai text", "conversations/Teyra.txt", "    menu th ช่วยเธอ\n", "",
       "conversations/Teyra.txt:2: the response has no th text"},
      {"an unknown keyword", "conversations/Teyra.txt", "    menu en Walk away", "    menus en Walk away",
       "conversations/Teyra.txt:11: unknown keyword \"menus\" in an entry"},
      {"a syntax error: a tab", "conversations/Teyra.txt", "    menu en Help her", "\tmenu en Help her",
       "conversations/Teyra.txt:3: indent with spaces, not tabs"},
      {"a syntax error: indentation", "conversations/Teyra.txt", "    menu th ช่วยเธอ", "   menu th ช่วยเธอ",
       "conversations/Teyra.txt:4: indentation matches no line above it"},
  };
  for (const Refusal& refusal : refusals) {
    // Ends with the loop body, so a failure, also one inside CopyWithChange, names its own row.
    SCOPED_TRACE(refusal.Name);
    // A new folder per row keeps edits from adding up and lets the last check expect no output
    // folder.
    TestSupport::TempFolder folder;
    CopyWithChange(folder / "source", refusal.File, refusal.From, refusal.To);
    ToolRun run = RunContentTool(folder / "source", folder / "out");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find(refusal.Error), std::string::npos) << run.Err;
    // Stronger than finding no files: the output folder itself must not have been created.
    EXPECT_FALSE(fs::exists(folder / "out"));
  }
}

TEST(ContentTool, ABadCommandLineOrAMissingSourceFolderIsRefused) {
  // Called directly because RunContentTool passes both options, and here --out has to be absent.
  // The output is dropped, as the status is what counts.
  int status = std::system((std::string(HALFDAY_CONTENT_TOOL) + " --source only >/dev/null 2>&1").c_str());
  // A wrong command line has its own status, 64, apart from the 1 of a refused source.
  EXPECT_EQ(WEXITSTATUS(status), 64);
  TestSupport::TempFolder folder;
  // The command line is complete here, so the missing folder counts as a source error and must be
  // named in the message.
  ToolRun run = RunContentTool(folder / "no-such-folder", folder / "out");
  EXPECT_EQ(run.Exit, 1);
  EXPECT_NE(run.Err.find("no-such-folder"), std::string::npos) << run.Err;
  EXPECT_FALSE(fs::exists(folder / "out"));
}

}  // namespace
