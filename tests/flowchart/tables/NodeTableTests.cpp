// The node tables: the 62 lists merged under their event keys in field order, and read from a
// table file whose faults are logged with the file and the entry.
#include "flowchart/tables/NodeTables.h"

#include "engine/files/AtomicFile.h"
#include "engine/kernel/Object.h"
#include "engine/kernel/Runtime.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace Halfday;

namespace {

// Copies the keys in iteration order, so a comparison with the field list checks their order as
// well as their presence.
std::vector<std::string> Keys(const NodeTable& table) {
  std::vector<std::string> keys;
  for (const auto& [key, list] : table.AllEvent()) keys.push_back(key);
  return keys;
}

// Joins the error lines into the message of a failed expectation, so the reader sees what was
// logged instead.
std::string Errors(const TestSupport::LogCapture& log) {
  std::string text;
  for (const auto& line : log.Lines())
    if (line.level == Engine::LogLevel::Error) text += line.text + "\n";
  return text;
}

class NodeTables : public ::testing::Test {
 protected:
  template <typename T>
  Engine::Ref<T> Make() {
    return Engine::GameObject::Create(std::string(T::ComponentTypeName))->AddComponent<T>();
  }
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is returned. Writing to the same name again replaces the old text.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    auto file = _folder / name;
    std::ofstream(file) << text;
    return file;
  }
  Engine::Runtime _runtime;
  TestSupport::TempFolder _folder;
};

// Of the 62 lists two are merged by neither table, which leaves 60 keys for the timelines; the
// nodes lack "Ossic_Ending_Bad" as well and have 59.
TEST_F(NodeTables, EachTableMergesItsKeysInFieldOrder) {
  const auto& fields = NodeEventFields();
  auto nodes = Make<NodeCollection>();
  auto timelines = Make<TimelineCollection>();
  nodes->MergeEvent();
  timelines->MergeEvent();
  EXPECT_EQ(nodes->AllEvent().size(), 59u);
  EXPECT_EQ(timelines->AllEvent().size(), 60u);

  // Both follow the field order; the timeline table has "Ossic_Ending_Bad" where its field is.
  std::vector<std::string> both, timelineOnly;
  for (const auto& f : fields) {
    if (f.InNodeCollection) both.emplace_back(f.Key);
    // Despite its name this takes every key of the timeline table, including those it shares with
    // the node table.
    if (f.InTimelineCollection) timelineOnly.emplace_back(f.Key);
  }
  EXPECT_EQ(Keys(*nodes), both);
  EXPECT_EQ(Keys(*timelines), timelineOnly);
  EXPECT_EQ(Keys(*nodes).front(), "Checkpoint_Start");
  EXPECT_EQ(Keys(*nodes).back(), "Daska_Ending_Bad");
  EXPECT_EQ(nodes->FindEvent("Ossic_Ending_Bad"), nullptr);
  EXPECT_NE(timelines->FindEvent("Ossic_Ending_Bad"), nullptr);
  auto ossicDate = std::find(timelineOnly.begin(), timelineOnly.end(), "Ossic_Date_S1");
  // The extra key must sit right after its neighbour in field order, not at the end of the table.
  EXPECT_EQ(*(ossicDate + 1), "Ossic_Ending_Bad");
  // Merged by neither: their lists exist but no key reaches them.
  for (const char* field : {"_teyraNodeEnding", "_daskaNodeEvent4"}) {
    ASSERT_NE(nodes->List(field), nullptr) << field;
    // Compares addresses, not contents: these lists are empty, so a comparison by value would
    // match any other empty list.
    for (const auto& [key, list] : timelines->AllEvent()) EXPECT_NE(list.get(), timelines->List(field)) << key;
  }
  EXPECT_EQ(nodes->List("_noSuchList"), nullptr);

  // Merging again rebuilds instead of adding.
  nodes->MergeEvent();
  EXPECT_EQ(nodes->AllEvent().size(), 59u);
}

// The merged map shares its list objects with the fields, so a change made through List shows
// under the event key.
TEST_F(NodeTables, AllEventHoldsTheListsThemselves) {
  auto table = Make<NodeCollection>();
  table->MergeEvent();
  // Added after the merge on purpose: a map of copies would still be empty under this key.
  table->List("_teyraNodeN1")->push_back({"Teyra_Case1_N1_S1", {"Teyra_Case1_N1_S2"}});
  ASSERT_NE(table->FindEvent("Teyra_Case1_N1_S1"), nullptr);
  EXPECT_EQ(table->FindEvent("Teyra_Case1_N1_S1")->size(), 1u);
  // A reload fills the same objects, so the merged map sees it without a new merge.
  auto file = Write("table.json", R"({"_teyraNodeN1": [{"Name": "A"}, {"Name": "B", "Group": ["C", "D"]}]})");
  ASSERT_TRUE(table->LoadTable(file));
  // The record pushed above is gone, since a load replaces the contents. The key stays the same
  // though no record bears that name now, because it belongs to the list and not to its first
  // record.
  EXPECT_EQ(*table->FindEvent("Teyra_Case1_N1_S1"), (NodeConnectionList{{"A", {}}, {"B", {"C", "D"}}}));
}

TEST_F(NodeTables, BadEntriesAreLoggedWithFileAndEntryAndTheRestLoads) {
  struct Row {
    const char* name;
    const char* text;
    const char* logged;  // part of the error; empty: none
    // False only when the text as a whole cannot be used; a fault inside one list still counts as
    // read.
    bool read;
    std::size_t prologueRecords;
  };
  // A fault costs the whole list it is in: in "unknown record field" the good record A goes with
  // the bad B, giving 0 and not 1. An unknown list costs nothing else, so the prologue beside it
  // keeps its one record.
  const Row rows[] = {
      {"good", R"({"_teyraNodePrologue": [{"Name": "Teyra_Prologue_S1", "Group": ["Teyra_Prologue_S2"]}]})", "", true,
       1},
      {"group absent or null", R"({"_teyraNodePrologue": [{"Name": "A"}, {"Name": "B", "Group": null}]})", "", true, 2},
      {"unknown list", R"({"_teyraNodeN9": [{"Name": "X"}], "_teyraNodePrologue": [{"Name": "A"}]})",
       "unknown list '_teyraNodeN9'", true, 1},
      {"record without a name", R"({"_teyraNodePrologue": [{"Group": ["A"]}]})",
       "_teyraNodePrologue[0]: a record needs a Name; the list '_teyraNodePrologue' is skipped", true, 0},
      {"unknown record field", R"({"_teyraNodePrologue": [{"Name": "A"}, {"Name": "B", "Groups": []}]})",
       "_teyraNodePrologue[1].Groups: unknown field", true, 0},
      {"group entry not a text", R"({"_teyraNodePrologue": [{"Name": "A", "Group": [3]}]})",
       "_teyraNodePrologue[0].Group[0]: expected a string", true, 0},
      {"not an object", R"([1, 2])", "expected an object", false, 0},
      {"not JSON", R"({"_teyraNodePrologue": [)", "not valid JSON", false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto table = Make<TimelineCollection>();
    // Every row starts with one old record. The expected counts leave it out, so a load has to
    // clear the lists even when the text turns out unreadable: 0 there, not 1.
    table->List("_teyraNodePrologue")->push_back({"Stale", {}});
    auto file = Write("bad.json", row.text);
    TestSupport::LogCapture log;
    EXPECT_EQ(table->LoadTable(file), row.read);
    table->MergeEvent();
    EXPECT_EQ(table->FindEvent("Teyra_Prologue_S1")->size(), row.prologueRecords);
    if (*row.logged) {
      EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, row.logged)) << Errors(log);
      // The path is checked apart from the fault, so a message must also tell which file to mend.
      EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, file.string()));
    } else {
      EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    }
  }
}

TEST_F(NodeTables, AMissingTableFileIsLoggedAndLeavesTheListsEmpty) {
  auto table = Make<NodeCollection>();
  TestSupport::LogCapture log;
  EXPECT_FALSE(table->LoadTable(_folder / "missing.json"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "missing.json"));
  // The lists are reached by event key below, which needs the merge first.
  table->MergeEvent();
  for (const auto& [key, list] : table->AllEvent()) EXPECT_TRUE(list->empty()) << key;
}

TEST_F(NodeTables, SceneDataNamesTheTableInsideTheAssetsFolder) {
  // The component reads its file when it wakes; a name that climbs out is refused.
  for (const auto& [name, refused] :
       std::vector<std::pair<std::string, bool>>{{"flowchart/NodeCollection.json", false}, {"../outside.json", true}}) {
    SCOPED_TRACE(name);
    auto object = Engine::GameObject::Create("Tables");
    // Switched off before the component is added, so that it wakes, and reads its file, only once
    // the file name is set.
    object->SetActive(false);
    auto table = object->AddComponent<NodeCollection>();
    table->_tableFile = name;
    TestSupport::LogCapture log;
    object->SetActive(true);
    EXPECT_EQ(log.Contains(Engine::LogLevel::Error, "refused"), refused);
    table->MergeEvent();
    // The accepted name must give the first event some records and the refused one none, so one
    // comparison serves both rows.
    EXPECT_EQ(table->FindEvent("Checkpoint_Start")->empty(), refused);
  }
}

}  // namespace
