// The save-slot table: the checkpoint CSV first, then the scene CSV; a name keeps its first
// slot; faulty lines are logged and skipped, a slot that is no number is 0 with a warning, and
// a name with no entry has no slot.
#include "flowchart/tables/TimelineSaveSlot.h"

#include "engine/kernel/Object.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halfday;
using Engine::LogLevel;

namespace {

class SaveSlotTable : public ::testing::Test {
 protected:
  Engine::Ref<TimelineSaveSlot> Read(const std::string& checkpoints, const std::string& scenes) {
    auto table = Engine::GameObject::Create("TimelineSaveSlot")->AddComponent<TimelineSaveSlot>();
    table->ReadCSV(checkpoints, "CheckpointSaveSlot.csv");
    table->ReadCSV(scenes, "TimelineSaveSlot.csv");
    return table;
  }
  Engine::Runtime _runtime;
};

TEST_F(SaveSlotTable, LinesGiveSlotsAndFaultsAreLoggedAndSkipped) {
  struct Row {
    const char* name;
    const char* checkpoints;
    const char* scenes;
    const char* lookup;
    int slot;
    LogLevel level;      // of the line logged for the fault (Info: none expected above it)
    const char* logged;  // part of that line; empty: no warning or error at all
  };
  const Row rows[] = {
      {"plain", "Checkpoint_Day2,3\n", "Teyra_Event1_S1,3\n", "Teyra_Event1_S1", 3, LogLevel::Info, ""},
      {"carriage returns", "A,1\r\n", "B,12\r\nC,4\r\n", "B", 12, LogLevel::Info, ""},
      {"further cells ignored", "", "B,5,extra,cells\n", "B", 5, LogLevel::Info, ""},
      {"spaces around cells", "", " B , 6 \n", "B", 6, LogLevel::Info, ""},
      {"checkpoint table wins", "Both,3\n", "Both,9\n", "Both", 3, LogLevel::Info, ""},
      {"first line of a name wins", "", "Twice,1\nTwice,2\n", "Twice", 1, LogLevel::Info, ""},
      {"no line feed at the end", "", "B,7", "B", 7, LogLevel::Info, ""},
      {"blank and trailing lines", "", "\nB,8\n\n", "B", 8, LogLevel::Info, ""},
      {"start checkpoint alias", "", "Teyra_Prologue_S1,1\n", "Checkpoint_Start", 1, LogLevel::Info, ""},
      {"alias is not a name of its own", "Checkpoint_Start,5\n", "Teyra_Prologue_S1,1\n", "Checkpoint_Start", 1,
       LogLevel::Info, ""},
      {"one cell", "", "Lonely\nB,2\n", "B", 2, LogLevel::Warning, "TimelineSaveSlot.csv line 1: fewer than two cells"},
      {"one-cell line has no slot", "", "Lonely\n", "Lonely", TimelineSaveSlot::NoSlot, LogLevel::Warning,
       "TimelineSaveSlot.csv line 1"},
      {"empty slot cell", "", "B,\nC,2\n", "B", TimelineSaveSlot::NoSlot, LogLevel::Warning,
       "TimelineSaveSlot.csv: name : B , SaveSlot : "},
      {"empty name cell", "", ",4\nC,2\n", "C", 2, LogLevel::Warning, "name :  , SaveSlot : 4"},
      {"slot not a number", "", "B,three\n", "B", 0, LogLevel::Warning, "the slot 'three' of B is no number"},
      {"slot with a fraction", "", "B,3.5\n", "B", 0, LogLevel::Warning, "'3.5'"},
      {"unknown name", "", "B,1\n", "Nobody", TimelineSaveSlot::NoSlot, LogLevel::Info, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TestSupport::LogCapture log;
    auto table = Read(row.checkpoints, row.scenes);
    EXPECT_EQ(table->GetSaveslot(row.lookup), row.slot);
    if (*row.logged) {
      EXPECT_TRUE(log.Contains(row.level, row.logged));
    } else {
      EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
    }
  }
}

TEST_F(SaveSlotTable, AMissingNameIsLogged) {
  auto table = Read("", "B,1\n");
  TestSupport::LogCapture log;
  EXPECT_EQ(table->GetSaveslot("Nobody"), TimelineSaveSlot::NoSlot);
  EXPECT_TRUE(log.Contains(LogLevel::Info, " Nobody not contain in timelinesaveslotdict"));
}

TEST_F(SaveSlotTable, TheShippedTablesGiveTheDemoSlots) {
  // As the flowchart's scene data places it: both files named relative to the assets folder,
  // read when the component wakes, checkpoint table first.
  auto object = Engine::GameObject::Create("TimelineSaveSlot");
  object->SetActive(false);
  auto table = object->AddComponent<TimelineSaveSlot>();
  table->CSVCheckpointSaveslot = "dialogue/CheckpointSaveSlot.csv";
  table->CSVTimelineSaveslot = "dialogue/TimelineSaveSlot.csv";
  TestSupport::LogCapture log;
  object->SetActive(true);
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
  const std::vector<std::pair<std::string, int>> expected = {{"Checkpoint_Start", 1},
                                                             {"Checkpoint_Day2", 3},
                                                             {"Teyra_Prologue_S1", 1},
                                                             {"Volmarin_Intro_D1_S1", 2},
                                                             {"Teyra_Event1_S1", 3}};
  for (const auto& [name, slot] : expected) EXPECT_EQ(table->GetSaveslot(name), slot) << name;

  // A table that cannot be read is logged with its name; the other still counts.
  auto other = Engine::GameObject::Create("Broken");
  other->SetActive(false);
  auto broken = other->AddComponent<TimelineSaveSlot>();
  broken->CSVCheckpointSaveslot = "dialogue/NoSuchTable.csv";
  broken->CSVTimelineSaveslot = "dialogue/TimelineSaveSlot.csv";
  other->SetActive(true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'dialogue/NoSuchTable.csv' of Broken not read"));
  EXPECT_EQ(broken->GetSaveslot("Volmarin_Intro_D1_S1"), 2);
}

}  // namespace
