// Save slots: the SaveSlot watcher, new game, new game plus, resets, export and import, the
// debug walks over the slot capacity, inspection and slot-entry upkeep.
#include "core/events/GamePlayEvents.h"
#include "engine/dialogue/SavedGame.h"
#include "engine/dialogue/StoreSaveData.h"
#include "engine/kernel/Task.h"
#include "tests/story/state/StoryFixture.h"

#include <fstream>
#include <sstream>

using namespace Halfday;
using Engine::LuaValue;
using TestSupport::StoryRun;

namespace {

// Drives the save object of a StoryRun against a data folder on disk, then checks the stored
// slots, the published events and the log. SlotStore reads a slot back through the storer and
// parses its dialogue record, so what it returns is the stored story and not the live store. Work
// that returns a task is pumped with Finish, and exported files are looked for only once the
// shared writer is idle. A restart is played by ending one StoryRun and building another over the
// same folder.
class SaveTest : public TestSupport::StoryTest {
 protected:
  // The dialogue record's store in slot N, or nullopt.
  static std::optional<Engine::StoreValues> SlotStore(StoryRun& run, int slot) {
    // An empty slot and a saved game without the dialogue record both give nullopt. The parse
    // error is dropped, so a caller that dereferences the result relies on the slot being whole.
    auto game = run.Save->Storer().Retrieve(slot);
    if (!game) return std::nullopt;
    const auto* record = game->Find("DialogueManager2D(Clone)");
    if (!record) return std::nullopt;
    std::string error;
    return Engine::StoreSaveData::Parse(record->Data, &error);
  }
  // A file that is missing reads as empty text, which lets the migration test compare an absent
  // file with an empty expectation.
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // Ticks at most ten times, so a task that never ends fails the test instead of hanging it. A
  // failed assertion leaves only this function; the calling test goes on with its next line.
  static void Finish(Engine::Runtime& runtime, Engine::Task<void>& task) {
    for (int i = 0; i < 10 && !task.IsDone(); ++i) runtime.Tick();
    ASSERT_TRUE(task.IsDone());
    task.Result();
  }
};

// The script only changes the store. The tick after it picks up the new SaveSlot, and from that
// the index is recorded, the change published and the slot written.
TEST_F(SaveTest, AScriptMovingSaveSlotRecordsPublishesAndWritesThatSlot) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  std::vector<int> published;
  auto sub = GamePlayEvents::OnSaveSlotChanged().Subscribe([&](int s) { published.push_back(s); });
  // Clip is assigned after SaveSlot in the same script, so finding it in slot 7 shows that the
  // slot is written from the store as the whole script left it.
  ds.Store().Run("Variable['SaveSlot'] = 7; Variable['Clip'] = 'Teyra_Prologue_S2'", "test");
  run.Runtime().Tick();
  EXPECT_EQ(run.Gameplay->Data->SlotIndex, 7);
  EXPECT_EQ(published, std::vector<int>{7});
  EXPECT_EQ(run.Save->CurrentSlotIndex(), 7);
  ASSERT_TRUE(run.SlotFileHolds("Save7"));
  EXPECT_EQ(SlotStore(run, 7)->Variables.at("Clip"), LuaValue("Teyra_Prologue_S2"));
  EXPECT_EQ(run.Save->CurrentTimeline(), "Teyra_Prologue_S2");

  run.Runtime().TickFrames(3);  // the same value again: nothing happens
  EXPECT_EQ(published.size(), 1u);

  ds.SetVariable("SaveSlot", -1);
  run.Runtime().Tick();
  EXPECT_EQ(published.size(), 1u);
  EXPECT_EQ(run.Gameplay->Data->SlotIndex, 7);
  EXPECT_FALSE(run.SlotFileHolds("Save-1"));
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Error, "SaveSlot -1 refused"));
  sub.Dispose();
}

TEST_F(SaveTest, NegativeSlotsAreRefusedEverywhere) {
  StoryRun run(_data);
  run.StartDialogue();
  run.Save->SetSlotIndex(-1);
  EXPECT_FALSE(run.Save->Save());
  run.Save->SetSlotAndSave(-3);
  run.Save->Load();
  EXPECT_FALSE(run.Save->HasSlot(-1));
  EXPECT_FALSE(run.SlotFileHolds("Save-1"));
  EXPECT_FALSE(run.SlotFileHolds("Save-3"));
  EXPECT_GE(_log.Count(Engine::LogLevel::Error), 3);
}

// The five carried values must reach slot 0 in both cases, while DayCount tells the branches
// apart. It is 5 in the live store and 1 in a fresh story, so slot 0 ends with 1 when it held a
// save and with 5 when the whole state was copied.
TEST_F(SaveTest, NewGamePlusCarriesFiveValuesWithTheirTypesInBothBranches) {
  struct Case {
    const char* name;
    bool slot0HoldsSave;
  } cases[] = {{"slot 0 saved: fresh story plus the carry", true}, {"slot 0 empty: the whole state", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the folder. Without this the slot 0 written by the first case would still
    // exist in the second, which needs it empty.
    std::filesystem::remove_all(_data);
    StoryRun run(_data);
    auto& ds = run.StartDialogue();
    if (c.slot0HoldsSave) run.Save->SetSlotAndSave(0);
    // Saving slot 11 last makes it the current slot; the check after the task shows that writing
    // slot 0 does not move away from it.
    run.Save->SetSlotAndSave(11);
    ds.SetVariable("IsNewGamePlus", true);
    ds.SetVariable("DayCount", 5);
    ds.SetActorField("Daska", "IsUnlocked", true);
    ds.SetActorField("Mireva", "Ending", "True ending");  // a text, not a flag
    ds.SetItemField("Brain", "Amount", 40);
    ds.SetItemField("Sense", "Amount", 12);
    auto task = run.Save->SetNewGamePlus();
    Finish(run.Runtime(), task);

    EXPECT_TRUE(run.Gameplay->Data->CurrentGameCompleted);
    EXPECT_TRUE(run.Gameplay->Data->HasNewGamePlus);
    EXPECT_EQ(run.Save->CurrentSlotIndex(), 11);
    auto slot0 = SlotStore(run, 0);
    ASSERT_TRUE(slot0);
    EXPECT_EQ(slot0->Variables.at("HasNewGamePlus"), LuaValue(true));
    EXPECT_EQ(slot0->Actors.at("Mireva").at("Ending"), LuaValue("True ending"));
    EXPECT_EQ(slot0->Actors.at("Daska").at("IsUnlocked"), LuaValue(true));
    EXPECT_EQ(slot0->Items.at("Brain").at("Amount"), LuaValue(40));
    EXPECT_EQ(slot0->Items.at("Sense").at("Amount"), LuaValue(12));
    EXPECT_EQ(slot0->Variables.at("DayCount"), LuaValue(c.slot0HoldsSave ? 1 : 5));
    EXPECT_EQ(ds.GetVariable("DayCount"), LuaValue(c.slot0HoldsSave ? 1 : 5));
  }
}

// The second argument is the list of slot entries the reset walks. Bad entries stand before 3 and
// 11, so those slots are deleted only if the walk goes on after an entry it cannot read.
TEST_F(SaveTest, FullResetSkipsABadEntryDeletesTheRestAndClearsTheSlot) {
  StoryRun run(_data, {"0", "1", "x7", "", "3", "-2", "11"});
  run.StartDialogue();
  for (int slot : {0, 1, 3, 11}) run.Save->SetSlotAndSave(slot);
  run.Save->ResetAllSlots();
  for (int slot : {0, 1, 3, 11}) EXPECT_FALSE(run.Save->HasSlot(slot)) << slot;
  EXPECT_EQ(run.Gameplay->Data->SlotIndex, -1);
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Warning, "\"x7\" is not a slot number"));
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Warning, "\"-2\" is not a slot number"));
}

// Slot 11 is saved last and so is the current slot that the new game drops. Slot 0 must become
// current with a fresh story, seen by DayCount going from 4 to 1.
TEST_F(SaveTest, ANewGameReplacesSlotZeroInOneWriteAndDropsTheCurrentSlot) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  ds.SetVariable("DayCount", 4);
  run.Save->SetSlotAndSave(0);
  run.Save->SetSlotAndSave(11);
  // The journey is joined with bars; after the new game only its first entry may be left.
  run.Gameplay->Data->CurrentTimeline = "Checkpoint_Start|A|B";
  ASSERT_TRUE(run.Save->NewGame());
  EXPECT_FALSE(run.Save->HasSlot(11));
  EXPECT_EQ(SlotStore(run, 0)->Variables.at("DayCount"), LuaValue(1));
  EXPECT_EQ(run.Gameplay->Data->CurrentTimeline, "Checkpoint_Start");
  EXPECT_EQ(run.Gameplay->Data->SlotIndex, 0);
  EXPECT_EQ(run.Save->CurrentSlotIndex(), 0);
}

// With no dialogue system the fresh story for slot 0 cannot come from a live store. The test then
// enters play and loads, to show that what was stored can be used and is not just present.
TEST_F(SaveTest, ANewGameFromTheMenuWithoutADialogueSystemStartsPlayFresh) {
  {
    StoryRun run(_data);
    auto& ds = run.StartDialogue();
    ds.SetVariable("DayCount", 6);
    run.Save->SetSlotAndSave(0);  // an old story in slot 0
    run.Save->SetSlotAndSave(11);
    run.StopDialogue();

    ASSERT_FALSE(Engine::DialogueManager::HasInstance());
    ASSERT_TRUE(run.Save->NewGame());  // the main menu has no dialogue system
    EXPECT_FALSE(run.Save->HasSlot(11));
    auto slot0 = SlotStore(run, 0);
    ASSERT_TRUE(slot0) << "slot 0 holds a saved game with the dialogue record";
    EXPECT_EQ(slot0->Variables.at("DayCount"), LuaValue(1));

    run.StartDialogue();  // play is entered
    // Neither the old story (6) nor the fresh one (1) has this value, so the 1 read after Load can
    // come only from slot 0.
    run.Dialogue().SetVariable("DayCount", 9);
    int errors = _log.Count(Engine::LogLevel::Error);
    run.Save->Load();
    EXPECT_EQ(run.Dialogue().GetVariable("DayCount"), LuaValue(1));
    EXPECT_EQ(_log.Count(Engine::LogLevel::Error), errors);
  }
}

// The gameplay record's HasNewGamePlus is raised after slot 3 was saved, so the slot does not
// carry that change. The loaded store has it because Load writes the record's flag into the store.
TEST_F(SaveTest, LoadWritesTheRecordsNewGamePlusAndPublishesTheStart) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  ds.SetVariable("Clip", "Teyra_Event1_S1");
  run.Save->SetSlotAndSave(3);
  ds.SetVariable("Clip", "Other");
  run.Gameplay->Data->HasNewGamePlus = true;
  int started = 0;
  auto sub = GamePlayEvents::OnGameLoadStarted().Subscribe([&](Engine::Unit) { ++started; });
  run.Save->Load();
  EXPECT_EQ(ds.GetVariable("Clip"), LuaValue("Teyra_Event1_S1"));
  EXPECT_EQ(ds.GetVariable("HasNewGamePlus"), LuaValue(true));
  EXPECT_EQ(started, 1);
  sub.Dispose();
}

// Exports the listed slots and imports them again. The entry "bad" between 1 and 2 must stop
// neither walk, and each walk publishes its completed event once, not once per slot.
TEST_F(SaveTest, RawExportAndImportRoundTripAndACorruptFileKeepsTheSlot) {
  StoryRun run(_data, {"1", "bad", "2"});
  auto& ds = run.StartDialogue();
  ds.SetVariable("Clip", "One");
  run.Save->SetSlotAndSave(1);
  ds.SetVariable("Clip", "Two");
  run.Save->SetSlotAndSave(2);
  int completed = 0;
  auto sub = GamePlayEvents::OnSaveGameSlotToTextFileCompleted().Subscribe([&](Engine::Unit) { ++completed; });
  auto exportAll = run.Save->SaveGameSlotListToTextFile();
  Finish(run.Runtime(), exportAll);
  Engine::FileWriter::Shared().WaitIdle();
  EXPECT_EQ(completed, 1);
  ASSERT_TRUE(std::filesystem::exists(GameSave::SlotTextFile(1)));

  // Slot 1 changes; importing its file brings the exported story back.
  ds.SetVariable("Clip", "Changed");
  run.Save->SetSlotAndSave(1);
  {
    std::ofstream(GameSave::SlotTextFile(2), std::ios::binary | std::ios::trunc) << "{\"format\":\"story-lua\",\"v\":1,";
  }
  int imported = 0;
  auto sub2 = GamePlayEvents::OnSetTextFileToGameSlotCompleted().Subscribe([&](Engine::Unit) { ++imported; });
  auto importAll = run.Save->SaveTextFileToGameSlot();
  Finish(run.Runtime(), importAll);
  EXPECT_EQ(imported, 1);
  EXPECT_EQ(SlotStore(run, 1)->Variables.at("Clip"), LuaValue("One"));
  EXPECT_EQ(SlotStore(run, 2)->Variables.at("Clip"), LuaValue("Two"));
  bool named = false;
  // One and the same error line has to name both the file and the slot; two lines with one each do
  // not count.
  for (auto& l : _log.Lines())
    named |= l.level == Engine::LogLevel::Error && l.text.find("2.text") != std::string::npos &&
             l.text.find("slot 2") != std::string::npos;
  EXPECT_TRUE(named);
  sub.Dispose();
  sub2.Dispose();
}

// This import takes the text of a whole SavedGame. It is checked down to the data of the dialogue
// record before slot 3 is replaced, so each of the bad texts leaves "Kept" there.
TEST_F(SaveTest, SavedGameImportStoresOnlyAWholeSavedGame) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  ds.SetVariable("Clip", "Kept");
  run.Save->SetSlotAndSave(3);
  Engine::SavedGame good;
  good.SceneName = "Gameplay2D";
  ds.SetVariable("Clip", "Imported");
  good.List.push_back({"DialogueManager2D(Clone)", -1, ds.GetSaveData()});
  Engine::SavedGame noRecord = good;
  noRecord.List[0].Key = "Other";
  Engine::SavedGame badData = good;
  badData.List[0].Data = "Variable['Clip'] = 'code'";
  // The cases share slot 3, so the accepted text has to come last: after it no case could expect
  // "Kept".
  struct Case {
    const char* what;
    std::string text;
    const char* clip;
  } cases[] = {
      {"torn text", Engine::SavedGameSerializer::ToText(good).substr(0, 40), "Kept"},
      {"no dialogue record", Engine::SavedGameSerializer::ToText(noRecord), "Kept"},
      {"record that is not store data", Engine::SavedGameSerializer::ToText(badData), "Kept"},
      {"whole saved game", Engine::SavedGameSerializer::ToText(good), "Imported"},
  };
  std::filesystem::create_directories(GameSave::SlotTextFile(3).parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(GameSave::SlotTextFile(3), std::ios::binary | std::ios::trunc) << c.text;
    auto task = run.Save->GetSaveFormStreamingAssets(3);
    Finish(run.Runtime(), task);
    EXPECT_EQ(SlotStore(run, 3)->Variables.at("Clip"), LuaValue(c.clip));
  }
}

// The end of the inner block is the quit, and the second run is built only after it because both
// use the same folder. Index, journey and history are back as soon as that run exists, the store
// values only after Load.
TEST_F(SaveTest, ARestartKeepsTheSlotTheStoreTheJourneyAndTheHistory) {
  std::string journey, history;
  {
    StoryRun run(_data);
    auto& ds = run.StartDialogue();
    ASSERT_TRUE(run.Save->NewGame());
    run.Runtime().Tick();
    run.Gameplay->UpdateCharacterTimeline("Teyra_Prologue_S1");
    run.Gameplay->UpdateTimelineSaveSlot(1);
    ds.Store().Run("Variable['SaveSlot'] = 11; Item['TempBrain'].Amount = 15", "script");
    run.Runtime().Tick();
    run.Gameplay->UpdateTimelineSaveSlot(11);  // history only: written at quit
    run.Runtime().Tick();
    journey = run.Gameplay->Data->CurrentTimeline;
    history = run.Gameplay->Data->TimelineSaveSlot;
  }
  StoryRun again(_data);
  EXPECT_EQ(again.Gameplay->Data->SlotIndex, 11);
  EXPECT_EQ(again.Save->CurrentSlotIndex(), 11);
  EXPECT_EQ(again.Gameplay->Data->CurrentTimeline, journey);
  EXPECT_EQ(again.Gameplay->Data->TimelineSaveSlot, history);
  // Slot 0 from the new game, then 1 and 11, each listed once in the order they were reached.
  EXPECT_EQ(history, "0|1|11");
  auto& ds = again.StartDialogue();
  again.Save->Load();
  EXPECT_EQ(ds.GetVariable("SaveSlot"), LuaValue(11));
  EXPECT_EQ(ds.GetItemField("TempBrain", "Amount"), LuaValue(15));
}

// Both walks go by the capacity. The export writes only the dialogue record's data, and a slot
// without a saved game gets a log line and no file.
TEST_F(SaveTest, CapacityWalksExportRawTextsAndImportOnlyWholeSavedGames) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  run.Save->SetSlotCapacity(5);
  for (auto [slot, clip] : {std::pair{1, "One"}, {3, "Three"}, {6, "Six"}}) {  // 6 lies past the capacity
    ds.SetVariable("Clip", clip);
    run.Save->SetSlotAndSave(slot);
  }
  run.Save->SaveGameSlotToTextFile();
  run.Runtime().TickFrames(2);
  Engine::FileWriter::Shared().WaitIdle();
  for (int slot : {1, 3}) {
    SCOPED_TRACE(slot);
    auto game = run.Save->GetSaveGameDataFromSlot(slot);
    ASSERT_TRUE(game);
    EXPECT_EQ(ReadFile(GameSave::SlotTextFile(slot)), game->Find("DialogueManager2D(Clone)")->Data);
  }
  for (int slot : {0, 2, 4, 6}) EXPECT_FALSE(std::filesystem::exists(GameSave::SlotTextFile(slot))) << slot;
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "not slot  2"));

  // The import reads whole saved games: the raw texts just exported are refused, each slot kept.
  auto whole = [&](const char* clip) {
    ds.SetVariable("Clip", clip);
    Engine::SavedGame game;
    game.SceneName = "Gameplay2D";
    game.List.push_back({"DialogueManager2D(Clone)", -1, ds.GetSaveData()});
    return Engine::SavedGameSerializer::ToText(game);
  };
  WriteFile(GameSave::SlotTextFile(0), whole("Imported0"));
  WriteFile(GameSave::SlotTextFile(4), whole("Imported4"));
  WriteFile(GameSave::SlotTextFile(6), whole("Imported6"));
  run.Save->GetAllFilesFormStreamingAssets();
  run.Runtime().TickFrames(2);
  // Slots 0 and 4 were empty and take their files, 1 and 3 refuse the raw texts, and 2 has no file
  // and stays empty. Slot 6 has a good file but lies past the capacity, so it keeps "Six".
  struct Expect {
    int slot;
    std::optional<std::string> clip;
  } expected[] = {{0, "Imported0"}, {1, "One"}, {2, std::nullopt}, {3, "Three"}, {4, "Imported4"}, {6, "Six"}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.slot);
    auto store = SlotStore(run, e.slot);
    ASSERT_EQ(store.has_value(), e.clip.has_value());
    if (store) {
      EXPECT_EQ(store->Variables.at("Clip"), LuaValue(*e.clip));
    }
  }
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "not found path  " + GameSave::SlotTextFile(2).string()));
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Error, "for slot 1 is not a saved game"));
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Error, "for slot 3 is not a saved game"));
}

// Slot 0 is saved and the live clip differs from it, so a visit to that slot would show: the
// export would leave a file, and the inspection would load the slot over "Live".
TEST_F(SaveTest, CapacityWalksWithNoCapacityTouchNothing) {
  for (int capacity : {0, -4}) {
    SCOPED_TRACE(capacity);
    std::filesystem::remove_all(_data);
    StoryRun run(_data);
    auto& ds = run.StartDialogue();
    run.Save->SetSlotAndSave(0);
    run.Save->SetSlotCapacity(capacity);
    ds.SetVariable("Clip", "Live");
    run.Save->SaveGameSlotToTextFile();
    run.Save->GetAllFilesFormStreamingAssets();
    run.Save->GetAllSlotData();
    run.Runtime().TickFrames(2);
    Engine::FileWriter::Shared().WaitIdle();
    EXPECT_FALSE(std::filesystem::exists(GameSave::SlotTextFile(0)));
    EXPECT_EQ(ds.GetVariable("Clip"), LuaValue("Live"));
  }
}

// GetAllSlotData loads each saved slot in turn and so replaces the live store: "Live" is lost, and
// slot 4, loaded last, stays current. CheckSlotAndSaveData writes instead, and only when the
// current slot is empty.
TEST_F(SaveTest, InspectionLoadsEverySavedSlotAndSavesOnlyAnEmptyCurrentSlot) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  run.Save->SetSlotCapacity(6);
  for (auto [slot, clip] : {std::pair{1, "One"}, {4, "Four"}}) {
    ds.SetVariable("Clip", clip);
    run.Save->SetSlotAndSave(slot);
  }
  int loads = 0;
  auto sub = GamePlayEvents::OnGameLoadStarted().Subscribe([&](Engine::Unit) { ++loads; });
  ds.SetVariable("Clip", "Live");
  run.Save->GetAllSlotData();
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(run.Save->CurrentSlotIndex(), 4);
  EXPECT_EQ(ds.GetVariable("Clip"), LuaValue("Four"));
  const auto& inspected = run.Save->GetSaveGameData();
  ASSERT_TRUE(inspected);
  std::string error;
  auto inspectedStore = Engine::StoreSaveData::Parse(inspected->Find("DialogueManager2D(Clone)")->Data, &error);
  ASSERT_TRUE(inspectedStore) << error;
  EXPECT_EQ(inspectedStore->Variables.at("Clip"), LuaValue("Four"));
  sub.Dispose();

  struct Case {
    const char* what;
    int slot;
    const char* clipInSlot;  // after the check, with "Changed" in the live store
  } cases[] = {{"a saved slot is left as it is", 1, "One"}, {"an empty slot gets the live story", 2, "Changed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run.Save->SetSlotIndex(c.slot);
    ds.SetVariable("Clip", "Changed");
    run.Save->CheckSlotAndSaveData();
    EXPECT_EQ(SlotStore(run, c.slot)->Variables.at("Clip"), LuaValue(c.clipInSlot));
  }
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "Not have games saved in Slot 2 system will set to default"));

  run.Save->SetSlotIndex(5);
  // Slot 5 is empty. The result follows the current slot and does not keep the game inspected
  // before.
  EXPECT_FALSE(run.Save->GetSaveGameData());
  ds.SetVariable("IsContinueScene", true);
  EXPECT_TRUE(run.Save->IsContinueScene());
  // The flag is read from the dialogue store, so without a dialogue system the answer falls back
  // to false.
  run.StopDialogue();
  EXPECT_FALSE(run.Save->IsContinueScene());
}

// Slot 1 exists only as a preferences entry, and slot 7 has a file but is not in the list.
// Clearing must remove the first from where it lives and leave the second.
TEST_F(SaveTest, ClearingSlotEntriesDeletesEveryListedSlotFileAndOldPreferencesEntry) {
  {
    StoryRun run(_data, {"0", "", "bad", "1", "3"});
    run.StartDialogue();
    for (int slot : {0, 3, 7}) run.Save->SetSlotAndSave(slot);
    Engine::Preferences::Current().SetString("Save1", run.Save->Storer().RetrieveText(0).value());  // an earlier build's slot
    // Shows that HasSlot also sees a slot kept in preferences; otherwise the false expected after
    // the clearing would prove nothing.
    ASSERT_TRUE(run.Save->HasSlot(1));
    run.Save->ClearPlayerPrefsKey();
    for (int slot : {0, 1, 3}) EXPECT_FALSE(run.Save->HasSlot(slot)) << slot;
    EXPECT_TRUE(run.Save->HasSlot(7));
    EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "Base key Save"));
    EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "slot is empty"));
    EXPECT_TRUE(_log.Contains(Engine::LogLevel::Warning, "\"bad\" is not a slot number"));
  }
  StoryRun again(_data);
  for (int slot : {0, 1, 3}) EXPECT_FALSE(again.Save->HasSlot(slot)) << slot;
  EXPECT_TRUE(again.Save->HasSlot(7));
}

// Each case migrates one key and compares both files afterwards. The old file must stay as it was,
// and a key that would lead out of the slot folder is refused with nothing copied.
TEST_F(SaveTest, MigrationCopiesAPlayerSlotToItsDevelopmentKeyOnlyWhenThatIsFree) {
  struct Case {
    const char* what;
    std::string oldKey, newKey;
    std::optional<std::string> oldText, newText;  // what each key holds before
    std::optional<std::string> newAfter;
    Engine::LogLevel level;
    const char* log;
  } cases[] = {
      {"copied", "Save3", "SaveDev3", "player", std::nullopt, "player", Engine::LogLevel::Info, "OLD KEY Save3 --->  SaveDev3"},
      {"the new key is kept", "Save3", "SaveDev3", "player", "dev", "dev", Engine::LogLevel::Info,
       "New save key already exists. Skip migration.SaveDev3"},
      {"no old key", "Save3", "SaveDev3", std::nullopt, std::nullopt, std::nullopt, Engine::LogLevel::Info,
       "No old save key found.Save3"},
      {"a key climbing out", "Save3", "../SaveDev3", "player", std::nullopt, std::nullopt, Engine::LogLevel::Error,
       "to \"../SaveDev3\" refused"},
      {"a key with a separator", "Save/../../x", "SaveDev3", "player", std::nullopt, std::nullopt,
       Engine::LogLevel::Error, "from \"Save/../../x\" to \"SaveDev3\" refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(_data);
    // The log outlives a case, and a line from an earlier one could satisfy this case's check.
    _log.Clear();
    auto folder = _data / "SaveSlots";
    if (c.oldText) WriteFile(folder / "Save3.text", *c.oldText);
    if (c.newText) WriteFile(folder / "SaveDev3.text", *c.newText);
    {
      StoryRun run(_data);
      run.Save->MigratePlayerSave(c.oldKey, c.newKey);
      EXPECT_TRUE(_log.Contains(c.level, c.log));
      // The copy message is due only when the new key ends with text it did not have before: true
      // for "copied", false for "the new key is kept", where "dev" was already there, and false
      // where no new file results.
      EXPECT_EQ(_log.Contains(Engine::LogLevel::Info, "Migrating save"), c.newAfter && !c.newText);
    }
    EXPECT_EQ(ReadFile(folder / "Save3.text"), c.oldText.value_or(""));
    if (c.newAfter) {
      EXPECT_EQ(ReadFile(folder / "SaveDev3.text"), *c.newAfter);
    } else {
      EXPECT_FALSE(std::filesystem::exists(folder / "SaveDev3.text"));
    }
    // This is where "../SaveDev3" would land if it were joined to the slot folder as it stands.
    EXPECT_FALSE(std::filesystem::exists(_data / "SaveDev3.text"));
  }
}

// The numbered entries cover three sources: 0 has a file, 3 only a preferences entry, 5 neither.
// The empty entry and "x" stand before 3 and 5, so the walk has to pass over them.
TEST_F(SaveTest, MigrationOfTheSlotListCopiesEachListedSlotFromFileOrPreferences) {
  {
    StoryRun run(_data, {"0", "", "x", "3", "5"});
    run.StartDialogue();
    run.Save->SetSlotAndSave(0);
    // This is not a saved game, yet it arrives unchanged in SaveDev3: the migration copies text
    // without requiring it to parse.
    Engine::Preferences::Current().SetString("Save3", "legacy");
    run.Save->MigratePlayerSaveIfNeeded();
  }
  auto folder = _data / "SaveSlots";
  EXPECT_EQ(ReadFile(folder / "SaveDev0.text"), ReadFile(folder / "Save0.text"));
  EXPECT_EQ(ReadFile(folder / "SaveDev3.text"), "legacy");
  EXPECT_FALSE(std::filesystem::exists(folder / "SaveDev5.text"));
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Warning, "\"x\" is not a slot number"));
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "No old save key found.Save5"));
}

}  // namespace
