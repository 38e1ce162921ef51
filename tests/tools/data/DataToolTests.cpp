// halfday-data: the questions CSV (merging, layout, quoting read back), save slots patched into
// a node template and nothing else, file-name lists.
#include "authoring/common/CsvText.h"
#include "authoring/data/FileNameList.h"
#include "tests/engine/files/TempFolder.h"
#include "tools/halfday-data/DataCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the data tool's commands inside the test process and checks exit code, printed text and
// written files together. One helper passes the arguments in and captures both output streams in
// the struct below, while others write inputs to a temporary folder and read results back as raw
// bytes. The expected exit codes follow one scheme: 0 for success, 1 when the slots were patched
// but some rows or nodes were reported, and 2 when the command could not do its work. Where a
// command fails, the tests also check that the target file was not created or changed.
struct Run {
  int Exit = -1;
  std::string Out, Err;
};

Run Tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Run run;
  run.Exit = Halfday::Tools::RunDataTool(args, out, err);
  run.Out = out.str();
  run.Err = err.str();
  return run;
}

std::string ReadAll(const std::filesystem::path& path) {
  // Binary mode keeps line endings and the byte order mark as they are on disk, since the tests
  // compare whole files.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::filesystem::path& path, const std::string& text) {
  // Lets a test name nested files such as a/b/c.mp4 without making the folders first.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Questions: entry 1 "Q" (links 2, 3, 4), entry 5 also titled "Q" (links 6), an entry without
// text (no question), an answer holding a comma and quotes.
constexpr const char* kDatabase = R"({"version": 1,
  "actors": [{"id": 1, "name": "Main", "isPlayer": true}, {"id": 2, "name": "Teyra"}],
  "conversations": [{"id": 1, "title": "C", "actorId": 2, "conversantId": 1, "entries": [
    {"id": 0, "title": "START", "links": [{"entryId": 1}]},
    {"id": 1, "title": "Q", "actorId": 2, "text": {"th": "Where?"}, "links": [{"entryId": 2}, {"entryId": 3}, {"entryId": 4}]},
    {"id": 2, "title": "A1", "actorId": 1, "menuText": {"": "Home"}},
    {"id": 3, "title": "A2", "actorId": 1, "menuText": {"": "Out, \"far\""}},
    {"id": 4, "title": "A3", "actorId": 1, "fields": {"Description": "Nowhere"}},
    {"id": 5, "title": "Q", "actorId": 2, "menuText": {"": "Again"}, "links": [{"entryId": 6}]},
    {"id": 6, "title": "A4", "actorId": 1, "menuText": {"": "Yes"}}]}]})";

TEST(DataTool, QuestionsMergeByKeyAndQuoteWhatNeedsIt) {
  TestSupport::TempFolder temp;
  WriteAll(temp / "db.json", kDatabase);
  // The folder "out" does not exist yet, so the command has to create it.
  auto run = Tool({"questions", "--database", (temp / "db.json").string(), "--out", (temp / "out/q.csv").string()});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const std::string csv = ReadAll(temp / "out/q.csv");
  // Entries 1 and 5 share the title "Q" and become one question: the key and "Where?" stand only
  // in its first row, "Again" is not used, and A4 from entry 5 follows the answers of entry 1. A3
  // has no menu text, so its answer comes from the Description field. START has a link but no
  // text, so it gives no row.
  EXPECT_EQ(csv,
            "\xEF\xBB\xBF"
            "Key,ChoiceKey,คำถาม,คำตอบ\n"
            "Q,A1,Where?,Home\n"
            ",A2,,\"Out, \"\"far\"\"\"\n"
            ",A3,,Nowhere\n"
            ",A4,,Yes\n"
            "\n");
  // The quoted answer reads back whole.
  const auto fields = Halfday::Csv::SplitQuotedLine(Halfday::Csv::SplitAt(csv, '\n')[2]);
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[3], "Out, \"far\"");
  EXPECT_NE(run.Out.find("CSV file saved to: "), std::string::npos);
  // A database that cannot be read ends with 2 and leaves no CSV behind.
  EXPECT_EQ(Tool({"questions", "--database", (temp / "none.json").string(), "--out", (temp / "q2.csv").string()}).Exit, 2);
  EXPECT_FALSE(std::filesystem::exists(temp / "q2.csv"));
}

// Three nodes named after scenes (one with its own node id), one without a controller.
constexpr const char* kTemplate = R"({
  "objects": [
    {"name": "Chart", "components": [{"type": "Engine.RectTransform"}], "children": [
      {"name": "Teyra_S1", "components": [
        {"type": "Halfday.Graph.Node"},
        {"type": "Halfday::TimelineNodeController", "fields": {"_gameSlot": 0, "_isCheckpoint": true}}]},
      {"name": "Renamed", "components": [
        {"type": "Halfday.Graph.Node", "fields": {"_id": "Teyra_S10"}},
        {"type": "Halfday::TimelineNodeController"}]},
      {"name": "Other", "components": [
        {"type": "Halfday.Graph.Node"},
        {"type": "Halfday::TimelineNodeController", "fields": {}}]},
      {"name": "Plain_S1", "components": [{"type": "Halfday.Graph.Node"}]}
    ]}
  ]
}
)";

TEST(DataTool, NodeSlotsPatchOnlyTheSlots) {
  TestSupport::TempFolder temp;
  WriteAll(temp / "chart.json", kTemplate);
  // The ids are parts to be found in a node's name or in its own id. "_S1" and "_S10" both occur
  // in "Teyra_S10", the first row ends in a carriage return, and "x" is no number.
  WriteAll(temp / "slots.csv", "Id,Slot\n_S1,12\r\n_S10,4\nOther,x\n");
  auto run = Tool({"node-slots", "--csv", (temp / "slots.csv").string(), "--template", (temp / "chart.json").string()});
  EXPECT_EQ(run.Exit, 1);  // "x" and the node without a controller are red lines
  std::string expected = kTemplate;
  // The assertion returns from the lambda only. A text that is not found leaves the expected
  // string unpatched, and the comparison below then fails too.
  auto replace = [&](const std::string& from, const std::string& to) {
    auto at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  // The three replacements are the three states a controller can be in: a slot already there is
  // changed in place, a missing "fields" object is added whole, and an empty one is filled. The
  // node with id Teyra_S10 gets 4, the value of the _S10 row, and the unreadable "x" becomes 0.
  replace(R"("_gameSlot": 0, "_isCheckpoint")", R"("_gameSlot": 12, "_isCheckpoint")");
  replace(R"({"type": "Halfday::TimelineNodeController"}]})", R"({"type": "Halfday::TimelineNodeController", "fields": {"_gameSlot": 4}}]})");
  replace(R"("fields": {}}]})", R"("fields": {"_gameSlot": 0}}]})");
  // Comparing the whole file proves that spacing, key order and all other fields survive the
  // patch.
  EXPECT_EQ(ReadAll(temp / "chart.json"), expected);
  EXPECT_NE(run.Out.find("not contain nodecontroller Plain_S1"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("Node Other is invalid x"), std::string::npos);
  EXPECT_NE(run.Out.find("node 'Teyra_S10' matches 2 id parts (_S1, _S10)"), std::string::npos) << run.Out;

  // The same slots again change no byte; a template that is no JSON writes nothing.
  WriteAll(temp / "slots.csv", "Id,Slot\nTeyra_S10,4\n");
  // Taken after the first patch, where this node already has slot 4, so writing it again must give
  // the same bytes. With a full id and a valid number nothing is reported, and the exit code is 0.
  const auto before = ReadAll(temp / "chart.json");
  EXPECT_EQ(Tool({"node-slots", "--csv", (temp / "slots.csv").string(), "--template", (temp / "chart.json").string()}).Exit, 0);
  EXPECT_EQ(ReadAll(temp / "chart.json"), before);
  WriteAll(temp / "bad.json", "{\"objects\": [");
  run = Tool({"node-slots", "--csv", (temp / "slots.csv").string(), "--template", (temp / "bad.json").string()});
  EXPECT_EQ(run.Exit, 2);
  EXPECT_NE(run.Err.find("bad.json"), std::string::npos);
  // The broken template is an input and the output at once, so it must come through the failure
  // unchanged.
  EXPECT_EQ(ReadAll(temp / "bad.json"), "{\"objects\": [");
}

TEST(DataTool, FileListsFilterAndFollowNoSymlinks) {
  TestSupport::TempFolder temp;
  const auto root = temp / "root";
  for (const char* file : {"a/b/c.mp4", "x.WAV", "y.txt", ".hidden.mp4", "z.mp4.meta", "noext"}) WriteAll(root / file, "");
  WriteAll(temp / "outside/d.mp4", "");
  // If the walk followed the link, "d" would turn up in the lists. No expected list has it.
  std::filesystem::create_directory_symlink(temp / "outside", root / "link");
  struct Row {
    std::vector<std::string> options;
    std::string list;
  };
  // Extensions match in any case, with or without a dot, and the lists come out sorted. By default
  // a name loses its folder and extension, and hidden files and .meta files are left out, which is
  // why the row without options has neither ".hidden" nor "z.mp4". With --paths the name is
  // relative to the root.
  const Row rows[] = {
      {{"--extensions", "MP4; wav"}, "c\nx\n"},
      {{"--extensions", "mp4", "--paths", "--with-extension"}, "a/b/c.mp4\n"},
      {{}, "c\nnoext\nx\ny\n"},
      {{"--include-hidden", "--extensions", ".mp4"}, ".hidden\nc\n"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> args = {"file-list", "--root", root.string()};
    args.insert(args.end(), row.options.begin(), row.options.end());
    auto run = Tool(args);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, row.list) << ::testing::PrintToString(row.options);
  }
  // With --out the list goes to the file, and standard output gets a report with the line count
  // instead.
  auto run = Tool({"file-list", "--root", root.string(), "--out", (temp / "list.txt").string()});
  EXPECT_EQ(ReadAll(temp / "list.txt"), "c\nnoext\nx\ny\n");
  EXPECT_NE(run.Out.find("[FileNameList] Generated 4 lines."), std::string::npos) << run.Out;
  run = Tool({"file-list", "--root", (temp / "missing").string()});
  EXPECT_EQ(run.Exit, 2);
  EXPECT_NE(run.Err.find("Directory not found: "), std::string::npos);
}

TEST(DataTool, CountLinesAndExtensions) {
  using Halfday::FileNameList;
  // A last line counts with or without its newline, and empty text has no lines.
  EXPECT_EQ(FileNameList::CountLines("a\nb"), 2u);
  EXPECT_EQ(FileNameList::CountLines("a\nb\n"), 2u);
  EXPECT_EQ(FileNameList::CountLines(""), 0u);
  // Semicolons, commas and spaces all separate. Each piece is lowered and given a dot, and the
  // empty piece between "; " and "," is dropped.
  EXPECT_EQ(FileNameList::ParseExtensions("MP4; ,wav"), (std::vector<std::string>{".mp4", ".wav"}));
  // Blank text gives a result that tests false, not a list with an empty extension in it.
  EXPECT_FALSE(FileNameList::ParseExtensions("  "));
}

TEST(DataTool, HelpAndBadArguments) {
  EXPECT_EQ(Tool({"--help"}).Exit, 0);
  EXPECT_EQ(Tool({"file-list", "--help"}).Exit, 0);
  // In order: no command, an unknown command, a missing required option, an option without its
  // value, and an unknown option. Each must end with 2 and say something on the error stream.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"dance"}, {"file-list"}, {"file-list", "--root"}, {"questions", "--database", "x", "--bogus", "y"}}) {
    auto run = Tool(args);
    EXPECT_EQ(run.Exit, 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(run.Err.empty());
  }
}

}  // namespace
