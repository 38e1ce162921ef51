// The clip side's content rules, each broken once in a copy of the shipped sources: the tool
// refuses the build, writes nothing, and names the file and line of the fault.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Breaks the content sources one rule at a time and checks how the real tool, started as a
// separate process, refuses them. The fixture builds a private source folder and assets folder
// under the temporary directory, and the test keeps an untouched copy of both to restore before
// each case. A case is one text replacement in one file. From the edited text the test works out
// the line the tool should name, then looks for file, line and message together in the captured
// output.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the tool
// started next reads the full text.
void WriteAll(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Lines count from 1: the result is one more than the newlines before the offset. In "a\nb" offset
// 0 gives 1 and offset 2 gives 2.
int LineOf(const std::string& text, std::size_t at) {
  return 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
}

struct Run {
  // Stays -1 when the process could not be started, which no expected exit code equals.
  int code = -1;
  std::string output;
};

Run RunTool(const fs::path& source, const fs::path& out) {
  // Error output is joined to standard output because the pipe carries only the latter, and the
  // messages are searched for in one string. The quotes keep a path with spaces in one argument.
  const std::string command =
      std::string(HALFDAY_CONTENT_TOOL) + " --source '" + source.string() + "' --out '" + out.string() + "' 2>&1";
  Run run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  // pclose waits for the tool to end and returns a wait status, not the exit code. The code has to
  // be unpacked, and a tool ended by a signal counts as -1.
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

struct ClipRefusals : ::testing::Test {
  // The process id keeps test processes that run at the same time out of each other's folders. The
  // two paths below are built from this one, so it must be declared first.
  fs::path root = fs::temp_directory_path() / ("halfday-clip-refusals-" + std::to_string(::getpid()));
  fs::path source = root / "source";
  fs::path out = root / "assets";

  void SetUp() override {
    const fs::path repo = HALFDAY_SOURCE_DIR;
    // The root must exist before the copies, which create only their own target folder.
    fs::create_directories(root);
    fs::copy(repo / "assets" / "source", source, fs::copy_options::recursive);
    fs::copy(repo / "assets", out, fs::copy_options::recursive);
    // The sources lie inside the repository's assets folder and came along with the copy. Removing
    // them leaves an assets folder that holds only what belongs on the output side.
    fs::remove_all(out / "source");
  }
  void TearDown() override { fs::remove_all(root); }
};

// One case traced: the length of Teyra_Prologue_S2 in clips.txt goes from 6 to 7, the expected
// line is that of the edit, and the output must hold "clips.txt:", that line number and the
// message about 7 s. A failed expectation lets the later cases run, while a failed assertion ends
// the whole test.
TEST_F(ClipRefusals, EachBrokenRuleIsRefusedWithItsFileAndLine) {
  struct Case {
    const char* file;  // below the source folder, or "assets/..." below the assets folder
    std::string from, to;
    // The beginning of the message as it follows "file:line: ". It may stop early, for instance
    // before a line number that would change with the sources.
    std::string says;
    std::string at;  // the text whose line the message names, in file (or in "clips.txt")
  } cases[] = {
      {"loaders.txt", "loader Teyra_Day1 Teyra_Prologue_S1 Teyra_Prologue_S2", "loader Teyra_Day1 Teyra_Prologue_S1",
       "the loader data of Teyra_Day1 misses the timeline Teyra_Prologue_S2, which the conversation reaches", ""},
      {"loaders.txt", "loader Teyra_Day2_End Teyra_Event1_S2_End\n", "",
       "the conversation Teyra_Day2_End has no loader data", "clips.txt:continue-and-end 4 Teyra_Day2_End"},
      {"loaders.txt", "loader Teyra_Day1_End Teyra_Prologue_S2",
       "loader Teyra_Day1_End Teyra_Prologue_S2 Teyra_Prologue_S3", "unknown clip Teyra_Prologue_S3", ""},
      {"slots.txt", "slots 0 1 2 3 11 21 31 32 33", "slots 0 1 2 3 11 21 31 32",
       "the slot 33 is written but missing from the slot list", "slots.txt:lock Teyra"},
      {"slots.txt", "node-slot Teyra_Event1_S1 3", "node-slot Teyra_Event1_S9 3", "unknown clip Teyra_Event1_S9", ""},
      {"slots.txt", "lock Volmarin 2 21", "lock Volmarim 2 21", "unknown actor Volmarim", ""},
      {"assets/scenes/Gameplay2D.json", R"(["Event Control Track", {"ref": "gameSignal"}], )", "",
       "the clip Teyra_Prologue_S1 has a \"Event Control Track\", which has no output in the _bindingAssets of "
       "scenes/Gameplay2D.json",
       "clips.txt:clip Teyra_Prologue_S1 "},
      {"clips.txt", "clip Teyra_Prologue_S2 pack_teyra 6", "clip Teyra_Prologue_S2 pack_teyra 7",
       "the clip Teyra_Prologue_S2 is 7 s in pack_teyra, but media.txt:", ""},
      {"clips.txt", "clip Teyra_Event1_S2_True pack_teyra 5", "clip Teyra_Event1_S2_Tru pack_teyra 5",
       "the clip Teyra_Event1_S2_Tru is not in media.txt", ""},
      {"media.txt", "survey Teyra_SurveyVR_S1 pack_teyra 12", "survey Teyra_SurveyVR_S1 pack_teyra",
       "survey NAME PACK SECONDS", ""},
      {"clips.txt", "  music Volmarin_Intro_D1_S1_BGM 0 6", "  music Volmarin_BGM 0 6", "unknown sound Volmarin_BGM",
       ""},
      {"clips.txt", "  music Volmarin_Intro_D1_S1_BGM 0 6", "  music Volmarin_Intro_D1_S1_BGM 1 6",
       "1 s + 6 s runs past the end of the clip Volmarin_Intro_D1_S1 (6 s)", ""},
      {"clips.txt", "  line Teyra_Prologue_S1_Line2 3 2.5", "  line Teyra_Prologue_S1_Line9 3 2.5",
       "unknown subtitle key Teyra_Prologue_S1_Line9", ""},
      {"clips.txt", "  continue 4 Volmarin_Night1", "  continue 4 Volmarin_Night9",
       "unknown conversation Volmarin_Night9", ""},
      {"clips.txt", "  game-over 3 stxt_Demo_GameOver", "  game-over 3 stxt_Demo_Over",
       "unknown text key stxt_Demo_Over", ""},
      {"clips.txt", "  event 2 0.5 Money +50 HP -10 Teyra +5", "  event 2 0.5 Money +50 HP -10 Tayra +5",
       "unknown actor Tayra", ""},
      {"clips.txt", "  event 2 0.5 Money +50 HP -10 Teyra +5", "  event 2 0.5 Money +50 Money -10",
       "the event changes Money twice", ""},
      {"clips.txt", "  game-end 3 stxt_Demo_GameEnd\n", "", "the clip Teyra_Event1_S2_True has no end",
       "clips.txt:clip Teyra_Event1_S2_True"},
      {"clips.txt", "  send-message 3", "  send-message 3\n  continue 4 Volmarin_Night1",
       "the clip Volmarin_Intro_D1_S2_CHAT already ends at line", "clips.txt:  continue-and-end 7"},
      {"clips.txt", "  send-message 3", "  send-mesage 3", "unknown track \"send-mesage\"", ""},
      {"clips.txt", "  continue 4 Teyra_Day2", "  send-message 2\n  continue 4 Teyra_Day2",
       "a message makes Teyra_Event1_S1 a chat clip, whose name must hold \"CHAT\"", ""},
      {"assets/templates/UIDaySelector.json",
       "\"_isDay\": true,\n                        \"_characters\": [\n                          0\n",
       "\"_isDay\": true,\n                        \"_characters\": [\n                          3\n",
       "Teyra can be met by day in ClassRoom, but templates/UIDaySelector.json has no room ClassRoom listing Teyra",
       "cast.txt:actor Teyra\n"},
      {"assets/templates/UINightSelector.json", "\"_characters\": [\n              0,\n              1,",
       "\"_characters\": [\n              0,",
       "Volmarin can be met at night, but the controller of templates/UINightSelector.json does not list Volmarin",
       "cast.txt:actor Volmarin\n"},
      {"flowchart.txt", "nodes _teyraNodeEvent1", "nodes _teyraNodeEvent9",
       "unknown list _teyraNodeEvent9: not one of the node tables' lists", ""},
      {"flowchart.txt", "nodes _teyraNodeEvent1", "nodes _ossicNodeEnding", "the node table never reads the list _ossicNodeEnding",
       ""},
      {"flowchart.txt", "follows _teyraNodeEvent1", "follows _teyraNodeEnding",
       "the timeline table never reads the list _teyraNodeEnding", ""},
      {"flowchart.txt", "nodes _teyraNodeEvent1", "nodes _teyraNodePrologue", "the list _teyraNodePrologue is given twice",
       ""},
      {"flowchart.txt", "  node Checkpoint_Day2", "  node Checkpoint_Day3",
       "unknown scene Checkpoint_Day3: neither a clip nor a checkpoint", ""},
      {"flowchart.txt", "  node Teyra_Prologue_S2 Volmarin_Intro_D1_S1", "  node Teyra_Prologue_S2 Volmarin_Intro_D1_S9",
       "unknown scene Volmarin_Intro_D1_S9", ""},
      {"flowchart.txt", "follows _teyraNodeEvent1", "follow _teyraNodeEvent1", "unknown keyword \"follow\" (nodes or follows)",
       ""},
      {"flowchart.txt", "routes _teyraConnection", "routes _teyraConnections",
       "unknown route table _teyraConnections: not one of the story flowchart's nine", ""},
      {"flowchart.txt", "routes _teyraConnection", "routes _prologueConnection",
       "the route table _prologueConnection is given twice", ""},
      {"flowchart.txt", "  node Checkpoint_Start Teyra_Prologue_S1", "  node Checkpoint_Start Teyra_Prologue_S9",
       "unknown scene Teyra_Prologue_S9", ""},
  };
  // Taken before the first edit. Every case starts from these copies, so no edit and no output of
  // one run reaches the next.
  const fs::path pristineSource = root / "pristine-source";
  const fs::path pristineOut = root / "pristine-assets";
  fs::copy(source, pristineSource, fs::copy_options::recursive);
  fs::copy(out, pristineOut, fs::copy_options::recursive);
  for (const auto& c : cases) {
    // The folders are removed first because a recursive copy without an overwrite option fails on
    // files that already exist, and because leftovers would otherwise remain.
    fs::remove_all(source);
    fs::remove_all(out);
    fs::copy(pristineSource, source, fs::copy_options::recursive);
    fs::copy(pristineOut, out, fs::copy_options::recursive);
    const std::string name = c.file;
    // Dropping the 7 characters of "assets/" turns "assets/scenes/Gameplay2D.json" into a path
    // below the output folder. Other names are taken below the source folder.
    const fs::path edited = name.starts_with("assets/") ? out / name.substr(7) : source / name;
    std::string text = ReadAll(edited);
    // Only the first occurrence is replaced, so a case's text must be long enough to hit the
    // intended place first.
    const auto at = text.find(c.from);
    // If the shipped sources change and the text is gone, the case would break nothing, so it
    // stops here and asks to be updated.
    ASSERT_NE(at, std::string::npos) << c.file << ": " << c.from;
    text.replace(at, c.from.size(), c.to);
    WriteAll(edited, text);

    // The line named: of the edit, or of the given text in the given file.
    std::string file = c.file;
    // The text before the offset is the same before and after the edit, so this is the line of the
    // edit in both.
    int line = LineOf(text, at);
    // Some faults show up away from the edit. Removing a loader line is reported at the clip line
    // that leads to the conversation, and a second end is reported at the later of the two ends.
    if (!c.at.empty()) {
      file = c.at.substr(0, c.at.find(':'));
      // Read after the edit was written, because an edit may add or remove lines in this same
      // file. With a "continue" inserted above it, "continue-and-end 7" is found one line further
      // down, which is the line the tool sees.
      const std::string where = ReadAll(source / file);
      // Only the first colon separates file and text. What follows is searched for exactly,
      // leading spaces included.
      const auto found = where.find(c.at.substr(c.at.find(':') + 1));
      ASSERT_NE(found, std::string::npos) << c.at;
      line = LineOf(where, found);
    }
    const auto run = RunTool(source, out);
    // Exactly 1, so a tool that could not be started or was ended by a signal, both -1, does not
    // pass as a refusal.
    EXPECT_EQ(run.code, 1) << c.says << "\n" << run.output;
    // File, line and message are searched for as one piece, so the right message at the wrong line
    // fails.
    EXPECT_NE(run.output.find(file + ":" + std::to_string(line) + ": " + c.says), std::string::npos)
        << "expected " << file << ":" << line << ": " << c.says << "\n"
        << run.output;
    // A refused build must leave the output as it was, and this file is compared with its
    // untouched copy to show it.
    EXPECT_EQ(ReadAll(out / "scenes" / "Starter.json"), ReadAll(pristineOut / "scenes" / "Starter.json")) << c.says;
  }
}

}  // namespace
