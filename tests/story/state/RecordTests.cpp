// The gameplay record (journey, slot history, saving), the watched lists and the slot locks.
#include "core/events/GamePlayEvents.h"
#include "engine/files/FileSystem.h"
#include "story/state/SaveSlotLock.h"
#include "tests/story/state/StoryFixture.h"

using namespace Halfday;
using TestSupport::StoryRun;

namespace {

class RecordTest : public TestSupport::StoryTest {
 protected:
  // Counts log lines that begin with the save message. The bracket after the name keeps out
  // records whose longer names start the same way.
  int Saves(const std::string& name) const {
    int n = 0;
    for (auto& l : _log.Lines()) n += l.text.rfind("SaveData " + name + " (", 0) == 0;
    return n;
  }
};

// Entries are compared whole, so "X_S1" is not found in "|X_S10". Joining puts the separator
// before a new entry even in an empty list and leaves a present one alone; cutting keeps the list
// up to and including the entry, so "0|3|5" cut at 3 gives "0|3". A name holding the separator,
// such as "A|B", changes nothing.
TEST_F(RecordTest, ListJoinAndCutKeepExactEntries) {
  struct Case {
    const char* list;
    const char* name;
    const char* joined;
    const char* cut;
  } cases[] = {
      {"", "A", "|A", ""},
      {"Checkpoint_Start|A|B|C", "B", "Checkpoint_Start|A|B|C", "Checkpoint_Start|A|B"},
      {"|X_S10", "X_S1", "|X_S10|X_S1", "|X_S10"},
      {"0|3|5", "3", "0|3|5", "0|3"},
      {"0|3", "A|B", "0|3", "0|3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list + std::string(" / ") + c.name);
    EXPECT_EQ(GameplayData::JoinString(c.list, c.name), c.joined);
    EXPECT_EQ(GameplayData::RemoveString(c.list, c.name), c.cut);
  }
}

// The previous entry is the last but one: 3 in "0|3|5". With a single entry that entry itself is
// returned, and an empty list gives an empty name or slot 0.
TEST_F(RecordTest, PreviousEntriesFallBackToTheFirstWithAWarning) {
  StoryRun run(_data);
  auto& d = *run.Gameplay->Data;
  struct Case {
    const char* journey;
    const char* history;
    const char* previous;
    int previousSlot;
    bool warns;
  } cases[] = {
      {"Checkpoint_Start|A|B", "0|3|5", "A", 3, false},
      {"Checkpoint_Start", "4", "Checkpoint_Start", 4, true},
      {"", "", "", 0, true},
      {"A|B", "x|5", "A", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.journey);
    d.CurrentTimeline = c.journey;
    d.TimelineSaveSlot = c.history;
    // The log grows over the cases, so only the increase counts. One flag covers both calls: in
    // the last case the journey is fine and the warning comes from "x", which is no number and
    // reads as 0.
    int warnings = _log.Count(Engine::LogLevel::Warning);
    EXPECT_EQ(run.Gameplay->GetPreviousTimeline(), c.previous);
    EXPECT_EQ(run.Gameplay->GetPreviousTimelineSaveSlot(), c.previousSlot);
    EXPECT_EQ(_log.Count(Engine::LogLevel::Warning) > warnings, c.warns);
  }
}

TEST_F(RecordTest, JourneyUpdatesOfferClipsToThePermanentList) {
  StoryRun run(_data);
  int added = 0;
  auto sub = GamePlayEvents::OnVideoPermanentAdded().Subscribe([&](int) { ++added; });
  run.Gameplay->UpdateCharacterTimeline("A");
  run.Gameplay->UpdateCharacterTimeline("A");
  run.Gameplay->UpdateCharacterTimeline("Volmarin_Case4_N1_Prologue_CHAT");
  // The repeated A enters the journey and the watched list once, and the chat clip enters neither,
  // although the signal was heard twice over the three calls.
  EXPECT_EQ(run.Gameplay->Data->CurrentTimeline, "Checkpoint_Start|A");
  EXPECT_EQ(added, 2);
  EXPECT_EQ(run.Permanent->Data->VideoWatchedList, std::vector<std::string>{"A"});
  EXPECT_FALSE(run.Permanent->HasWatchedVideo("Volmarin_Case4_N1_Prologue_CHAT"));

  // Both flags are raised first, so a reset that cleared them along with the slot and its history
  // would show.
  run.Gameplay->Data->HasNewGamePlus = run.Gameplay->Data->CurrentGameCompleted = true;
  run.Gameplay->ResetTimeline();
  EXPECT_EQ(run.Gameplay->Data->SlotIndex, 0);
  EXPECT_EQ(run.Gameplay->Data->TimelineSaveSlot, "0");
  EXPECT_TRUE(run.Gameplay->Data->HasNewGamePlus);
  EXPECT_TRUE(run.Gameplay->Data->CurrentGameCompleted);
  sub.Dispose();
}

TEST_F(RecordTest, WatchersSaveAReplacedRecordAndAHistoryOnlyChangeWaits) {
  StoryRun run(_data);
  // Lets the saves of the first frames happen before the count is taken.
  run.Runtime().TickFrames(2);
  int saves = Saves("GameplayData");
  run.Gameplay->UpdateTimelineSaveSlot(5);
  run.Runtime().TickFrames(3);
  EXPECT_EQ(Saves("GameplayData"), saves);
  // The slot index is watched, unlike the history, so this change is saved on the next frame.
  run.Gameplay->Data->SlotIndex = 5;
  run.Runtime().Tick();
  EXPECT_EQ(Saves("GameplayData"), saves + 1);

  run.Gameplay->CreateDefaultData();  // the full progress reset
  // Written to the new record, so a watcher still holding the old one would miss it.
  run.Gameplay->Data->SlotIndex = 9;
  run.Runtime().Tick();
  EXPECT_GT(Saves("GameplayData"), saves + 1);
  // Saves are written in the background; reading the file earlier could find older contents.
  Engine::FileWriter::Shared().WaitIdle();
  std::string text;
  Engine::Files::ReadBytes(_data / "Gameplay" / "GameplayData.text", text);
  EXPECT_NE(text.find("\"SlotIndex\":9"), std::string::npos);
}

TEST_F(RecordTest, ALoadedSlotCutsTheJourneyAndTheHistory) {
  StoryRun run(_data);
  auto lock = Engine::GameObject::Create("SaveSlotLock")->AddComponent<SaveSlotLock>();
  // Slots and locks match by position, so each character needs as many flags as slots.
  lock->_characterSlots = {{"Teyra", {1, 11, 3}}, {"Volmarin", {2, 21}}};
  lock->_characterLocked = {{"Teyra", {false, false, false}}, {"Volmarin", {false, false}}};
  run.Runtime().Tick();
  // Clip and slot are cut independently: a missing clip leaves the journey whole while the history
  // is still cut at 3. The "Not found" line concerns the slot alone.
  struct Case {
    const char* clip;
    int slot;
    const char* journey;
    const char* history;
    bool found;
  } cases[] = {
      {"X", 3, "Checkpoint_Start|X", "0|3", true},
      {"Missing", 3, "Checkpoint_Start|X|Y", "0|3", true},
      {"X", 99, "Checkpoint_Start|X", "0|3|5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip);
    run.Gameplay->Data->CurrentTimeline = "Checkpoint_Start|X|Y";
    run.Gameplay->Data->TimelineSaveSlot = "0|3|5";
    // Otherwise a "Not found" from an earlier case would count for this one.
    _log.Clear();
    GamePlayEvents::OnLoadGameSlot().OnNext({c.clip, c.slot});
    EXPECT_EQ(run.Gameplay->Data->CurrentTimeline, c.journey);
    EXPECT_EQ(run.Gameplay->Data->TimelineSaveSlot, c.history);
    EXPECT_EQ(_log.Contains(Engine::LogLevel::Info, "Not found"), !c.found);
  }
  // The place in the list decides, not the number: 11 is Teyra's second slot, so the third, slot
  // 3, gets locked.
  lock->UpdateGameSlot(11);
  EXPECT_EQ(lock->_characterLocked[0].second, (std::vector<bool>{false, false, true}));
  lock->UpdateGameSlot(99);  // no character: nothing locked
}

TEST_F(RecordTest, SlotCsvLinesLoseCarriageReturnsAndShortOnesAreSkipped) {
  auto lines = ReadSlotCsv("A, 1\r\n\r\nshort\nB ,2,extra\n", "test.csv");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Name, "A");
  EXPECT_EQ(lines[0].Slot, "1");
  EXPECT_EQ(lines[1].Name, "B");
  EXPECT_EQ(lines[1].Slot, "2");
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Warning, "test.csv line 3"));
}

}  // namespace
