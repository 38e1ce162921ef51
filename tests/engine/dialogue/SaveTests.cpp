/*
 * Checks the way of a saved game from the dialogue store to a preferences slot and back. The save
 * system asks a function for the dialogue system, turns its store into text, wraps that in a saved
 * game record and hands it to the storer, which keeps it under a key made of a base and the slot
 * number. Loading runs the other way and must change nothing in the store when a layer refuses its
 * input. The fixture wires these parts together over a real preferences file and records the start
 * and end events.
 */
#include "engine/dialogue/DialogueSystem.h"
#include "engine/dialogue/PreferencesSlots.h"
#include "engine/dialogue/SaveSystem.h"
#include "engine/dialogue/SavedGame.h"
#include "engine/dialogue/StoreSaveData.h"
#include "engine/prefs/Preferences.h"
#include "tests/engine/dialogue/DialogueFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Engine;

namespace {

std::filesystem::path TestPreferencesFile() {
  auto folder = std::filesystem::temp_directory_path() /
                ("halfday-dialogue-save-tests-" + std::to_string(TestSupport::ThisProcessId()));
  std::filesystem::create_directories(folder);
  // The running test's name gives the file and the process id gives the folder, so neither tests
  // nor processes share preferences. The name is available only while a test runs, which holds
  // when the fixture is constructed.
  return folder / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
}

// Member order matters: preferences, slots, storer and save system each refer to the one before,
// so they must be built in this order and destroyed in reverse.
struct SaveTest : ::testing::Test {
  TestSupport::LogCapture log;
  std::vector<std::string> events;
  DialogueSystem ds{TestSupport::LoadStoryDatabase()};
  std::filesystem::path file = TestPreferencesFile();
  Preferences preferences{file};
  PreferencesSlots prefs{preferences};
  PreferencesStorer storer{prefs};
  SaveSystem saves{[this] { return &ds; }, storer};

  ~SaveTest() override {
    // Pending changes are written out first; a write after the removal would bring the file back.
    preferences.Flush();
    std::filesystem::remove(file);
  }

  SaveTest() {
    saves.SaveStarted.Add([this] { events.push_back("save started"); });
    saves.SaveEnded.Add([this] { events.push_back("save ended"); });
    saves.LoadStarted.Add([this] { events.push_back("load started"); });
    saves.LoadEnded.Add([this] { events.push_back("load ended"); });
  }

  // Touches each kind of change a save must carry: integer, float, flag and text values, a new
  // variable, a new actor and a removed item. The fatal assertion leaves only this helper, not the
  // calling test.
  void ChangeEverything() {
    ASSERT_TRUE(
        ds.Store().Run("Variable['DayCount'] = 4; Variable['Mood'] = 0.75; Variable['IsDay'] = false; "
                       "Variable['Timeline'] = '|A|B'; Variable['Created'] = 'new'; "
                       "Actor['Teyra'].Relationship = 55; Actor['Teyra'].Ending = 2; Actor['Orvel'] = {Room = 'Hall'}; "
                       "Item['Brain'].Amount = 130; Item['Money'] = nil",
                       "change"));
  }
};

TEST_F(SaveTest, ASlotRoundTripsTheWholeStore) {
  ChangeEverything();
  std::string before = ds.GetSaveData();
  ASSERT_TRUE(saves.SaveToSlot(3));
  EXPECT_TRUE(saves.HasSavedGameInSlot(3));
  EXPECT_TRUE(prefs.HasKey("Save3"));

  saves.ResetGameState();
  EXPECT_EQ(ds.GetVariable("DayCount"), LuaValue(1));
  EXPECT_TRUE(ds.GetActorField("Orvel", "Room").IsNil());

  ASSERT_TRUE(saves.LoadFromSlot(3));
  EXPECT_EQ(ds.GetVariable("DayCount"), LuaValue(4));
  EXPECT_TRUE(ds.GetVariable("DayCount").IsInteger());
  EXPECT_EQ(ds.GetVariable("Mood"), LuaValue(0.75));
  EXPECT_EQ(ds.GetVariable("IsDay"), LuaValue(false));
  EXPECT_EQ(ds.GetVariable("Timeline"), LuaValue("|A|B"));
  EXPECT_EQ(ds.GetVariable("Created"), LuaValue("new"));
  EXPECT_EQ(ds.GetActorField("Teyra", "Ending"), LuaValue(2));
  EXPECT_EQ(ds.GetActorField("Orvel", "Room"), LuaValue("Hall"));
  // A database value the save lacks keeps its initial value.
  EXPECT_EQ(ds.GetItemField("Money", "Amount"), LuaValue(5));
  // Loading starts from the database's initial values, so Money, absent from the save, came back
  // with 5. It has to be dropped again before the store can match the earlier text.
  ds.Store().Run("Item['Money'] = nil", "drop again");
  EXPECT_EQ(ds.GetSaveData(), before);
  // The reset in between adds no event of its own.
  EXPECT_EQ(events, (std::vector<std::string>{"save started", "save ended", "load started", "load ended"}));
}

TEST_F(SaveTest, TheSlotHoldsTheSavedGameUnderTheRecordKey) {
  saves.SetSceneName("Gameplay2D");
  ds.SetVariable("SaveSlot", 7);
  saves.SaveToSlot(7);
  auto text = prefs.GetString("Save7");
  ASSERT_TRUE(text);
  auto game = nlohmann::json::parse(*text);
  EXPECT_EQ(game["version"], 1);
  EXPECT_EQ(game["sceneName"], "Gameplay2D");
  ASSERT_EQ(game["list"].size(), 1u);
  EXPECT_EQ(game["list"][0]["key"], "DialogueManager2D(Clone)");
  EXPECT_EQ(game["list"][0]["sceneIndex"], -1);
  // The record's data is itself JSON held in a string, so it needs a second parse.
  auto data = nlohmann::json::parse(game["list"][0]["data"].get<std::string>());
  EXPECT_EQ(data["format"], "story-lua");
  EXPECT_EQ(data["Variable"]["SaveSlot"], 7);
  // The text of the current game is exactly what the slot received, character for character.
  EXPECT_EQ(saves.CurrentSavedGameText(), *text);

  saves.DeleteSavedGameInSlot(7);
  EXPECT_FALSE(saves.HasSavedGameInSlot(7));
  EXPECT_FALSE(prefs.HasKey("Save7"));
}

TEST_F(SaveTest, SaveTextCarryingLuaCodeIsDataAndRunsNothing) {
  const std::string code = "Variable['Pwned'] = true";
  // Braced pairs that begin with a string become JSON objects, so the script text stands here as a
  // value, as a variable name and as an actor field. Loading must give all three back unchanged.
  std::string data = nlohmann::json{{"format", "story-lua"},
                                    {"v", 1},
                                    {"Variable", {{"Clip", "]] " + code + " --[["}, {code, 1}}},
                                    {"Actor", {{"Teyra", {{"Room", "'); " + code + " --"}}}}}}
                         .dump();
  SavedGame game;
  game.List.push_back({"DialogueManager2D(Clone)", -1, data});
  // Stored directly through the storer, because the save system would write only its own store's
  // data.
  storer.Store(2, game);
  ASSERT_TRUE(saves.LoadFromSlot(2));
  EXPECT_TRUE(ds.GetVariable("Pwned").IsNil());
  EXPECT_EQ(ds.GetVariable("Clip"), LuaValue("]] " + code + " --[["));
  EXPECT_EQ(ds.GetVariable(code), LuaValue(1));
  EXPECT_EQ(ds.GetActorField("Teyra", "Room"), LuaValue("'); " + code + " --"));
  // A whole Lua chunk as the data is simply not JSON.
  game.List[0].Data = "Variable['Pwned'] = true";
  storer.Store(2, game);
  EXPECT_FALSE(saves.LoadFromSlot(2));
  EXPECT_TRUE(ds.GetVariable("Pwned").IsNil());
}

TEST_F(SaveTest, ASlotThatDoesNotParseIsReportedAndLeftUntouched) {
  ds.SetVariable("DayCount", 9);
  // The raw strings use the delimiter j because the record key ends in a parenthesis followed by a
  // quote, which would close a plain raw string. In the table value case a valid DayCount of 2
  // comes before the bad X; DayCount must still be 9 afterwards, so the data has to be checked as
  // a whole before the store changes.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"not json", "{\"version\":1,"},
      {"no list", R"j({"version":1})j"},
      {"record without the key", R"j({"version":1,"list":[{"key":"Other","data":"{}"}]})j"},
      {"data not json", R"j({"version":1,"list":[{"key":"DialogueManager2D(Clone)","data":"{oops"}]})j"},
      {"wrong format", R"j({"version":1,"list":[{"key":"DialogueManager2D(Clone)","data":"{\"v\":1}"}]})j"},
      {"table value",
       R"j({"version":1,"list":[{"key":"DialogueManager2D(Clone)","data":"{\"format\":\"story-lua\",\"v\":1,\"Variable\":{\"DayCount\":2,\"X\":[1]}}"}]})j"},
      {"null value",
       R"j({"version":1,"list":[{"key":"DialogueManager2D(Clone)","data":"{\"format\":\"story-lua\",\"v\":1,\"Variable\":{\"DayCount\":null}}"}]})j"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prefs.SetString("Save5", c.text);
    // Log and events are cleared each round, so that the checks below see this load alone.
    log.Clear();
    events.clear();
    EXPECT_FALSE(saves.LoadFromSlot(5));
    EXPECT_EQ(ds.GetVariable("DayCount"), LuaValue(9));
    EXPECT_EQ(prefs.GetString("Save5"), c.text);
    EXPECT_GE(log.Count(LogLevel::Error), 1);
    // A failed load announces its start but not its end, so a listener cannot count on the two
    // coming in pairs.
    EXPECT_EQ(events, (std::vector<std::string>{"load started"}));
  }
}

// A slot's text comes from the preferences file: each member is type-checked and the error
// names its element path.
TEST(SaveData, AMemberOfTheWrongTypeOrRangeIsRefusedByItsPath) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The version 2147483648 is one more than a signed 32-bit integer can hold, so it is refused
  // rather than wrapped to a negative number. List elements are named by index, as in list[0].key.
  const Case savedGames[] = {
      {"[]", "saved game refused: expected an object"},
      {R"({"list":[]})", "version: is missing"},
      {R"({"version":2147483648,"list":[]})", "version: 2147483648 is out of range"},
      {R"({"version":1,"sceneName":7,"list":[]})", "sceneName: expected a string"},
      {R"({"version":1,"list":{}})", "list: expected a list"},
      {R"({"version":1,"list":["x"]})", "list[0]: expected an object"},
      {R"({"version":1,"list":[{"key":1e308,"data":""}]})", "list[0].key: expected a string"},
      {R"({"version":1,"list":[{"key":"K"}]})", "list[0].data: is missing"},
      {R"({"version":1,"list":[{"key":"K","data":"","sceneIndex":0.5}]})", "list[0].sceneIndex: expected an integer"},
      {"{\"version\":1,", "saved game: not valid JSON"},
  };
  for (const auto& c : savedGames) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(SavedGameSerializer::FromText(c.text, &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  // Paths here follow table, entry and field, as in Item.Brain.Amount. The last number is the
  // largest unsigned 64-bit value, about twice what a signed 64-bit integer can hold.
  const Case storeData[] = {
      {R"({"format":"story-lua"})", "v: is missing"},
      {R"({"format":1,"v":1})", "format: expected a string"},
      {R"({"format":"lua","v":1})", "format: expected \"story-lua\""},
      {R"({"format":"story-lua","v":true})", "v: expected an integer"},
      {R"({"format":"story-lua","v":1,"Variable":[]})", "Variable: expected an object"},
      {R"({"format":"story-lua","v":1,"Variable":{"X":{}}})", "Variable.X: expected a flag, integer, float or text"},
      {R"({"format":"story-lua","v":1,"Actor":{"Teyra":3}})", "Actor.Teyra: expected an object"},
      {R"({"format":"story-lua","v":1,"Item":{"Brain":{"Amount":18446744073709551615}}})",
       "Item.Brain.Amount: 18446744073709551615 is out of range"},
  };
  for (const auto& c : storeData) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(StoreSaveData::Parse(c.text, &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST_F(SaveTest, SlotsLastInThePreferencesFile) {
  ds.SetVariable("DayCount", 6);
  saves.SaveToSlot(1);
  // The second preferences object reads the file, so the slot has to be on disk before it is
  // opened.
  preferences.Flush();
  Preferences reopened{file};
  PreferencesSlots reopenedSlots{reopened};
  PreferencesStorer reopenedStorer{reopenedSlots};
  SaveSystem reopenedSaves{[this] { return &ds; }, reopenedStorer};
  // After the reset DayCount is back at its initial value, so the 6 can only come from the
  // reopened file.
  saves.ResetGameState();
  ASSERT_TRUE(reopenedSaves.LoadFromSlot(1));
  EXPECT_EQ(ds.GetVariable("DayCount"), LuaValue(6));
}

TEST_F(SaveTest, ASlotEntryThatIsNotTextIsReportedAndLeftUntouched) {
  preferences.SetInt("Save8", 3);
  // The slot counts as filled because the key exists, whatever its type; only loading looks at the
  // content.
  EXPECT_TRUE(saves.HasSavedGameInSlot(8));
  EXPECT_FALSE(saves.LoadFromSlot(8));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Save8\" does not hold a saved game"));
  EXPECT_EQ(preferences.GetInt("Save8"), 3);
}

TEST_F(SaveTest, EmptyAndNegativeSlots) {
  // An empty slot is an ordinary case and gives a warning, while a negative slot number is a
  // caller's mistake and gives an error. No key such as "Save-1" may come of it.
  EXPECT_FALSE(saves.LoadFromSlot(4));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "slot 4 holds no saved game"));
  EXPECT_FALSE(saves.SaveToSlot(-1));
  EXPECT_FALSE(saves.HasSavedGameInSlot(-1));
  saves.DeleteSavedGameInSlot(-1);
  EXPECT_FALSE(prefs.HasKey("Save-1"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "negative slot -1"));
}

TEST_F(SaveTest, ResetStopsTheConversationAndRestoresInitialValues) {
  ds.StartConversation("Teyra_Day");
  // The changes are made while the conversation runs, so the reset has to end it as well as
  // restore the values.
  ChangeEverything();
  saves.ResetGameState();
  EXPECT_FALSE(ds.Conversations().IsActive());
  EXPECT_EQ(ds.GetSaveData(), StoreSaveData::ToText(ds.Database().InitialValues()));
}

TEST_F(SaveTest, TheStorerKeyBaseIsConfigurable) {
  // The slot number is appended to the base, so slot 12 goes under "SaveDev12" and nothing appears
  // under the default name.
  storer.SetKeyBase("SaveDev");
  saves.SaveToSlot(12);
  EXPECT_TRUE(prefs.HasKey("SaveDev12"));
  EXPECT_FALSE(prefs.HasKey("Save12"));
}

TEST(SaveWithoutDialogue, IsRefusedWithAnError) {
  TestSupport::LogCapture log;
  MemorySlotPreferences prefs;
  PreferencesStorer storer{prefs};
  // The function returns null, as it would when no manager is open. Saving and loading must both
  // check for that and return false.
  SaveSystem saves{[] { return static_cast<DialogueSystem*>(nullptr); }, storer};
  EXPECT_FALSE(saves.SaveToSlot(1));
  EXPECT_FALSE(saves.LoadFromSlot(1));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no dialogue system"));
}

}  // namespace
