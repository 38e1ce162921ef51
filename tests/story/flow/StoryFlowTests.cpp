// The day-number rules, the end of a scene, the half swap and the paused response timer, on real
// Lua over a fixture database.
#include "engine/dialogue/DialogueDatabase.h"
#include "engine/dialogue/SavedGame.h"
#include "engine/dialogue/StoreSaveData.h"
#include "story/flow/StoryRules.h"
#include "story/state/GameState.h"

#include "tests/story/state/StoryFixture.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace Halfday;
using Engine::LuaValue;
using TestSupport::StoryRun;

namespace {

// A story value: an actor's field, or a variable when the actor is empty.
struct Value {
  std::string Actor;
  std::string Field;
  // Serves both ways: the value to write in a Given list, the value to find in a Then list.
  LuaValue Is;
};

class StoryFlowTest : public TestSupport::StoryTest {
 protected:
  // Brings up the dialogue system in the order the rest needs: database opened, manager started,
  // one frame run, init announced, then the variable manager created. The returned reference
  // belongs to the run and must not be used after it ends.
  Engine::DialogueSystem& Start(StoryRun& run) {
    std::string error;
    // The environment variable has to be set, as the path is built straight from it.
    auto path = std::filesystem::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "story" / "flow" / "story.json";
    auto database = Engine::DialogueDatabase::LoadFile(path, &error);
    EXPECT_TRUE(database) << error;
    // The object's name is also the key of its record in a saved game; SavedStore looks it up by
    // this exact text.
    run.DialogueObject = Engine::GameObject::Create("DialogueManager2D(Clone)");
    auto manager = run.DialogueObject->AddComponent<Engine::DialogueManager>();
    manager->Open(std::move(*database));
    Engine::DialogueManager::Instance()->Start();
    run.Runtime().Tick();
    GameDelegate::InvokeOnDialogueInit();
    _variables = Engine::GameObject::Create("DialogueVariableManager")->AddComponent<DialogueVariableManager>();
    return *Engine::DialogueManager::Instance();
  }
  // Applies the values in list order, so a later entry, or a later call, overrides an earlier one.
  static void Write(Engine::DialogueSystem& ds, const std::vector<Value>& values) {
    for (const auto& v : values) {
      if (v.Actor.empty()) ds.SetVariable(v.Field, v.Is);
      else ds.SetActorField(v.Actor, v.Field, v.Is);
    }
  }
  static void Expect(Engine::DialogueSystem& ds, const std::vector<Value>& values, const std::string& row) {
    for (const auto& v : values) {
      LuaValue now = v.Actor.empty() ? ds.GetVariable(v.Field) : ds.GetActorField(v.Actor, v.Field);
      EXPECT_EQ(now, v.Is) << row << ": " << v.Actor << "." << v.Field << " is " << now.AsText();
    }
  }

  // The story values saved in the current slot, or nullopt.
  static std::optional<Engine::StoreValues> SavedStore(StoryRun& run) {
    // Looks in the slot that is current now. An empty slot or a game without the dialogue record
    // gives nullopt, which the swap test reads as "nothing was saved".
    auto game = run.Save->Storer().Retrieve(run.Save->CurrentSlotIndex());
    if (!game) return std::nullopt;
    const auto* record = game->Find("DialogueManager2D(Clone)");
    if (!record) return std::nullopt;
    std::string error;
    return Engine::StoreSaveData::Parse(record->Data, &error);
  }

  // Set by Start and handed to the rules, which take the variable manager as an argument; a test
  // must call Start first.
  Engine::Ref<DialogueVariableManager> _variables;
};

// A neutral middle of the story: every lock shut, rooms marked, no forced event, day 2.
const std::vector<Value> kBase = {
    {"", "DayCount", 2},           {"", "SelectedStack", 0},         {"", "GhostKilled", 0},
    {"", "IsDay", true},           {"", "TempIsDay", true},          {"", "ForceEvent", ""},
    {"", "ForceEventDay", false},  {"Teyra", "DayLock", true},       {"Daska", "DayLock", true},
    {"Teyra", "DayNode", "Teyra_Event1_S1"},                         {"Ossic", "NightLock", false},
    {"Ossic", "IsUnlocked", false}, {"Mireva", "Room", "Gym"},       {"Mireva", "DayLock", false},
};

// Runs the scene end rules and then the half swap on each row, so Then holds the combined outcome.
// IsDay and DayCount show the swap, the locks, rooms and forced event show the rules.
TEST_F(StoryFlowTest, SceneEndRulesTable) {
  struct Row {
    const char* Name;
    std::vector<Value> Given;
    std::vector<Value> Then;  // after the rules and the half swap
  };
  // The rows come in pairs around a limit. On day 17 five ghosts and a pick force Teyra's event,
  // while four ghosts or no pick do not. On day 12 two picks send the story to night and one keeps
  // it in the day, even against a TempIsDay that says otherwise. Mireva's rows combine the coming
  // half with her day and night nodes; where no combination fits, room and lock stay as kBase set
  // them.
  const std::vector<Row> rows = {
      {"day 4 opens Teyra's day and nothing else",
       {{"", "DayCount", 4}, {"", "GhostKilled", 9}, {"", "SelectedStack", 3}, {"", "TempIsDay", false}},
       {{"Teyra", "DayLock", false}, {"Daska", "DayLock", true}, {"", "IsDay", false}, {"", "DayCount", 4}}},
      {"day 12 with two picks goes to night",
       {{"", "DayCount", 12}, {"", "SelectedStack", 2}},
       {{"", "TempIsDay", false}, {"", "IsDay", false}, {"", "DayCount", 12}}},
      {"day 12 with one pick stays in the day",
       {{"", "DayCount", 12}, {"", "SelectedStack", 1}, {"", "TempIsDay", false}},
       {{"", "TempIsDay", true}, {"", "IsDay", true}, {"", "DayCount", 12}}},
      {"day 16 at night with one pick opens the next day",
       {{"", "DayCount", 16}, {"", "SelectedStack", 1}, {"", "IsDay", false}, {"", "TempIsDay", false}},
       {{"", "IsDay", true}, {"", "DayCount", 17}}},
      {"day 17 with five ghosts brings Teyra's event",
       {{"", "DayCount", 17}, {"", "GhostKilled", 5}, {"", "SelectedStack", 1}, {"", "IsDay", false},
        {"", "TempIsDay", false}, {"Teyra", "DayNode", "Teyra_Event4_S1"}},
       {{"Teyra", "DayLock", false}, {"", "ForceEvent", "Teyra"}, {"", "ForceEventDay", true},
        {"Daska", "DayLock", true}, {"", "IsDay", true}, {"", "DayCount", 18}}},
      {"day 17 with four ghosts brings nothing",
       {{"", "DayCount", 17}, {"", "GhostKilled", 4}, {"", "SelectedStack", 1}, {"", "TempIsDay", false},
        {"Teyra", "DayNode", "Teyra_Event4_S1"}},
       {{"Teyra", "DayLock", true}, {"", "ForceEvent", ""}, {"", "IsDay", false}}},
      {"day 17 without a pick brings nothing",
       {{"", "DayCount", 17}, {"", "GhostKilled", 5}, {"", "SelectedStack", 0}, {"Teyra", "DayNode", "Teyra_Event4_S1"}},
       {{"Teyra", "DayLock", true}, {"", "ForceEvent", ""}}},
      {"day 20 with three ghosts opens Daska's day only",
       {{"", "DayCount", 20}, {"", "GhostKilled", 3}, {"", "SelectedStack", 1}, {"Teyra", "DayNode", "Teyra_Event4_S1"}},
       {{"Daska", "DayLock", false}, {"Teyra", "DayLock", true}, {"", "ForceEvent", ""}}},
      {"day 21 with the event does both",
       {{"", "DayCount", 21}, {"", "GhostKilled", 5}, {"", "SelectedStack", 2}, {"", "TempIsDay", false},
        {"Teyra", "DayNode", "Teyra_Event4_S1"}},
       {{"Daska", "DayLock", false}, {"Teyra", "DayLock", false}, {"", "ForceEvent", "Teyra"}, {"", "IsDay", true}}},
      {"Ossic's first night shuts after it was played",
       {{"", "IsDay", false}, {"Ossic", "IsUnlocked", true}, {"Ossic", "NightNode", "Ossic_N1_S1"}},
       {{"Ossic", "NightLock", true}, {"", "DayCount", 3}}},
      {"Ossic's night stays open while he is locked",
       {{"", "IsDay", false}, {"Ossic", "NightNode", "Ossic_N1_S1"}},
       {{"Ossic", "NightLock", false}}},
      {"Ossic's night is not shut by day",
       {{"Ossic", "IsUnlocked", true}, {"Ossic", "NightNode", "Ossic_N1_S1"}},
       {{"Ossic", "NightLock", false}}},
      {"Ossic's night opens again after Mireva's side event",
       {{"", "IsDay", false}, {"", "TempIsDay", false}, {"Ossic", "IsUnlocked", true},
        {"Ossic", "NightNode", "Ossic_N1_S1"}, {"Mireva", "DayNode", "Mireva_SubEvent_S1"},
        {"Mireva", "NightNode", "Mireva_N1_S1"}},
       {{"Ossic", "NightLock", false}, {"Mireva", "Room", "Rooftop"}}},
      {"Ossic's night is not opened when the next half is day",
       {{"", "IsDay", false}, {"Ossic", "IsUnlocked", true}, {"Ossic", "NightNode", "Ossic_N1_S1"},
        {"Mireva", "DayNode", "Mireva_SubEvent_S1"}, {"Mireva", "NightNode", "Mireva_N1_S1"}},
       {{"Ossic", "NightLock", true}, {"Mireva", "DayLock", true}}},
      {"Mireva: day, side event after her second night",
       {{"Mireva", "DayNode", "Mireva_SubEvent_S1"}, {"Mireva", "NightNode", "Mireva_N2_S1"}, {"Mireva", "DayLock", true}},
       {{"Mireva", "Room", "Schoolyard"}, {"Mireva", "DayLock", false}}},
      {"Mireva: day, side event after her first night",
       {{"Mireva", "DayNode", "Mireva_SubEvent_S1"}, {"Mireva", "NightNode", "Mireva_N1_S1"}},
       {{"Mireva", "Room", "Gym"}, {"Mireva", "DayLock", true}}},
      {"Mireva: day, side event after her third night matches no row",
       {{"Mireva", "DayNode", "Mireva_SubEvent_S1"}, {"Mireva", "NightNode", "Mireva_N3_S1"}},
       {{"Mireva", "Room", "Gym"}, {"Mireva", "DayLock", false}}},
      {"Mireva: night 1 wins over her intro",
       {{"", "TempIsDay", false}, {"Mireva", "DayNode", "Mireva_Intro_S1"}, {"Mireva", "NightNode", "Mireva_N1_S1"}},
       {{"Mireva", "Room", "Rooftop"}}},
      {"Mireva: night 2",
       {{"", "TempIsDay", false}, {"Mireva", "DayNode", "Mireva_Date_S1"}, {"Mireva", "NightNode", "Mireva_N2_S1"}},
       {{"Mireva", "Room", "FootballField"}}},
      {"Mireva: night 3",
       {{"", "TempIsDay", false}, {"Mireva", "NightNode", "Mireva_N3_S1"}},
       {{"Mireva", "Room", "TeacherRoom"}}},
      {"Mireva: intro by day, her night rows do not apply",
       {{"Mireva", "DayNode", "Mireva_Intro_S1"}, {"Mireva", "NightNode", "Mireva_N1_S1"}},
       {{"Mireva", "Room", "Schoolyard"}}},
      {"Mireva: date at night with no night row",
       {{"", "TempIsDay", false}, {"Mireva", "DayNode", "Mireva_Date_S1"}, {"Mireva", "NightNode", "Mireva_N4_S1"}},
       {{"Mireva", "Room", "Rooftop"}}},
      {"Mireva: names are exact",
       {{"Mireva", "DayNode", "mireva_date_s1"}, {"Mireva", "NightNode", "Mireva_N2_S1 "}},
       {{"Mireva", "Room", "Gym"}, {"Mireva", "DayLock", false}}},
  };
  // One run serves the whole table, so values left by a row are still there when the next begins;
  // the writes below put them back.
  StoryRun run(_data);
  auto& ds = Start(run);
  for (const auto& row : rows) {
    Write(ds, kBase);
    // kBase does not hold these three nodes. Without clearing them, a node from an earlier row
    // could trigger a rule in this one.
    Write(ds, {{"Ossic", "NightNode", ""}, {"Mireva", "DayNode", ""}, {"Mireva", "NightNode", ""}});
    Write(ds, row.Given);
    // No row sets up the grandmother's event, so the rules are expected to run through to the end.
    EXPECT_EQ(StoryRules::ApplySceneEndRules(*_variables), StoryRules::SceneEnd::Ended) << row.Name;
    // Moves the story to the half the rules left in TempIsDay. On day 16 at night with one pick
    // they choose day, so IsDay turns true and leaving the night makes the count 17.
    GamePlayManager::SetIsDayFromTempIsDay();
    Expect(ds, row.Then, row.Name);
  }
}

// Calls the two rule hooks directly, without a scene end or a swap, so a change of half shows in
// TempIsDay and not in IsDay.
TEST_F(StoryFlowTest, DayCountAndGhostRulesTable) {
  struct Row {
    const char* Name;
    std::vector<Value> Given;
    // An empty optional skips that hook, so a row can exercise the day rule or the ghost rule
    // alone.
    std::optional<int> Day;
    std::optional<int> Ghosts;
    std::vector<Value> Then;
  };
  // Day rows start with TempIsDay false because kBase has it true, and a change to true would
  // otherwise be invisible. Three ghosts unlock one character at a time: Mireva first, then Ossic
  // if she is unlocked, and nothing once both are. Four ghosts do nothing, so the rule wants
  // exactly three.
  const std::vector<Row> rows = {
      {"day 8 opens Teyra's day", {{"", "TempIsDay", false}}, 8, {},
       {{"Teyra", "DayLock", false}, {"", "TempIsDay", false}}},
      {"day 10 changes nothing", {{"", "TempIsDay", false}}, 10, {},
       {{"Teyra", "DayLock", true}, {"", "TempIsDay", false}}},
      {"day 11 makes the next half day", {{"", "TempIsDay", false}}, 11, {}, {{"", "TempIsDay", true}}},
      {"day 13 with Ossic's side event forces it", {{"", "TempIsDay", false}, {"Ossic", "DayNode", "Ossic_SubEvent_S1"}},
       13, {}, {{"", "TempIsDay", true}, {"Ossic", "DayLock", false}, {"", "ForceEvent", "Ossic"}, {"", "ForceEventDay", true}}},
      {"day 13 with any other node only sets the half", {{"", "TempIsDay", false}, {"Ossic", "DayNode", "Ossic_N1_S1"}},
       13, {}, {{"", "TempIsDay", true}, {"Ossic", "DayLock", true}, {"", "ForceEvent", ""}}},
      {"three ghosts unlock Mireva first", {}, {}, 3,
       {{"Mireva", "IsUnlocked", true}, {"Ossic", "IsUnlocked", false}, {"", "ForceEvent", "Mireva"}, {"", "ForceEventDay", true}}},
      {"three ghosts then unlock Ossic", {{"Mireva", "IsUnlocked", true}}, {}, 3,
       {{"Ossic", "IsUnlocked", true}, {"", "ForceEvent", "Ossic"}, {"", "ForceEventDay", true}}},
      {"three ghosts with both unlocked change nothing", {{"Mireva", "IsUnlocked", true}, {"Ossic", "IsUnlocked", true}}, {}, 3,
       {{"", "ForceEvent", ""}}},
      {"Ossic alone unlocked: Mireva follows", {{"Ossic", "IsUnlocked", true}}, {}, 3,
       {{"Mireva", "IsUnlocked", true}, {"", "ForceEvent", "Mireva"}}},
      {"four ghosts change nothing", {}, {}, 4, {{"Mireva", "IsUnlocked", false}, {"", "ForceEvent", ""}}},
  };
  StoryRun run(_data);
  auto& ds = Start(run);
  for (const auto& row : rows) {
    Write(ds, kBase);
    // Fields that rows change but kBase leaves out. Ossic's day starts locked so that the opening
    // by his side event on day 13 can be seen.
    Write(ds, {{"Ossic", "DayLock", true}, {"Ossic", "DayNode", ""}, {"Mireva", "IsUnlocked", false}});
    Write(ds, row.Given);
    if (row.Day) StoryRules::OnDayCountUpdate(*_variables, *row.Day);
    if (row.Ghosts) StoryRules::OnGhostKilled(*_variables, *row.Ghosts);
    Expect(ds, row.Then, row.Name);
  }
}

// A pending grandmother event stops the first scene end part of the way, and the same end has to
// be applied again to finish.
TEST_F(StoryFlowTest, GrandmaSideEventHoldsTheFirstEndBack) {
  StoryRun run(_data);
  auto& ds = Start(run);
  Write(ds, kBase);
  // Day 4 and Mireva's first night each give the rules something to do, on either side of the
  // point where the first end stops.
  Write(ds, {{"", "DayCount", 4}, {"", "TempIsDay", false}, {"", "GrandmaChatEvent", 2}, {"", "GrandmaChatEventPlayed", false},
             {"Mireva", "NightNode", "Mireva_N1_S1"}});

  EXPECT_EQ(StoryRules::ApplySceneEndRules(*_variables), StoryRules::SceneEnd::HeldBack);
  // The day rule has run and opened Teyra's day, but Mireva's room is still the Gym. The event is
  // marked as played and its count is back to 0, which is what lets the next call through.
  Expect(ds, {{"", "GrandmaChatEventPlayed", true}, {"", "GrandmaChatEvent", 0}, {"Teyra", "DayLock", false},
              {"Mireva", "Room", "Gym"}, {"", "IsDay", true}}, "first end");

  // With the event played, the rules reach Mireva: the coming half is night and her node is the
  // first night, so she moves to the Rooftop.
  EXPECT_EQ(StoryRules::ApplySceneEndRules(*_variables), StoryRules::SceneEnd::Ended);
  GamePlayManager::SetIsDayFromTempIsDay();
  Expect(ds, {{"", "GrandmaChatEventPlayed", true}, {"Mireva", "Room", "Rooftop"}, {"", "IsDay", false}}, "second end");

  // A later rise of the count finds the event played.
  ds.SetVariable("GrandmaChatEvent", 3);
  // The count is above zero again, yet the played flag decides, so the end is not held back a
  // second time.
  EXPECT_EQ(StoryRules::ApplySceneEndRules(*_variables), StoryRules::SceneEnd::Ended);
}

// SwapDay flips the half whatever TempIsDay says; SetIsDayFromTempIsDay acts only when the two
// differ. Leaving a night adds a day, leaving a day does not.
TEST_F(StoryFlowTest, SwapDayCountsNightsAndSavesTheNewHalf) {
  struct Row {
    const char* Name;
    bool IsDay;
    bool TempIsDay;
    bool Swap;  // through SetIsDayFromTempIsDay when false
    bool ThenIsDay;
    int ThenDayCount;
    bool Saved;
  };
  // The first two rows have TempIsDay equal to IsDay and still flip, as they go through SwapDay.
  // The last two have equal halves too but take the other way, so nothing changes and nothing is
  // saved.
  const std::vector<Row> rows = {
      {"swap from night adds a day", false, false, true, true, 6, true},
      {"swap from day keeps the count", true, true, true, false, 5, true},
      {"next half differs: night to day", false, true, false, true, 6, true},
      {"next half differs: day to night", true, false, false, false, 5, true},
      {"next half equal by day: nothing", true, true, false, true, 5, false},
      {"next half equal by night: nothing", false, false, false, false, 5, false},
  };
  for (const auto& row : rows) {
    // A fresh folder per row matters here: a save left by an earlier row would make the "nothing"
    // rows look saved.
    StoryRun run(_data / row.Name);
    auto& ds = Start(run);
    // Selects the slot before the swap, since both the save and SavedStore go by the current slot.
    run.Save->SetSlotIndex(3);
    ds.SetVariable("DayCount", 5);
    ds.SetVariable("IsDay", row.IsDay);
    ds.SetVariable("TempIsDay", row.TempIsDay);
    if (row.Swap) GamePlayManager::SwapDay();
    else GamePlayManager::SetIsDayFromTempIsDay();
    Expect(ds, {{"", "IsDay", row.ThenIsDay}, {"", "DayCount", row.ThenDayCount}}, row.Name);
    auto saved = SavedStore(run);
    ASSERT_EQ(saved.has_value(), row.Saved) << row.Name;
    if (saved) {
      // The save has to hold the values after the change. From night on day 5 that is IsDay true
      // and DayCount 6; a save made too early would still show false and 5.
      EXPECT_EQ(saved->Variables.at("IsDay"), LuaValue(row.ThenIsDay)) << row.Name;
      EXPECT_EQ(saved->Variables.at("DayCount"), LuaValue(row.ThenDayCount)) << row.Name;
    }
  }
}

}  // namespace

namespace {

// The response time-out counts only play time: a pause of the manager's game state holds it.
TEST_F(StoryFlowTest, ResponseTimeOutStandsStillWhilePlayIsPaused) {
  struct Row {
    const char* Name;
    // Converted to frame numbers below. Equal bounds switch the pause off, which the pauseTo >
    // pauseFrom test relies on.
    double PauseFrom;  // seconds; equal bounds: no pause
    double PauseTo;
    double ChosenAt;
  };
  // The time-out is 10 s. A pause from 5 s to 8 s holds it for 3 s, so the choice moves to 13 s.
  const std::vector<Row> rows = {
      {"no pause", 0, 0, 10},
      {"held from 5 s to 8 s", 5, 8, 13},
  };
  for (const auto& row : rows) {
    StoryRun run(_data / row.Name);
    auto& ds = Start(run);
    // The pause goes through this manager's game state, so it has to exist before the
    // conversation's time-out starts to count.
    auto manager = Engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
    ds.Conversations().SetResponseTimeout(10);
    ASSERT_TRUE(ds.StartConversation("Teyra_Day1")) << row.Name;
    const double step = 0.05;
    // Adding 0.5 rounds to the nearest frame. A quotient that comes out just below 100 would
    // otherwise be cut to 99 and move the pause by a frame.
    const int pauseFrom = static_cast<int>(row.PauseFrom / step + 0.5);
    const int pauseTo = static_cast<int>(row.PauseTo / step + 0.5);
    // Negative means not chosen yet. It also ends the loop once a time is set, and fails the check
    // below if the 400 frames, 20 s, pass without a choice.
    double chosenAt = -1;
    for (int frame = 0; frame < 400 && chosenAt < 0; ++frame) {
      // The state changes before the frame's tick, so frames 100 to 159 run paused: 60 frames of
      // 0.05 s, the 3 s of the table.
      if (pauseTo > pauseFrom && frame == pauseFrom) manager->GameState->AddState(ActiveStateEnum::Setting);
      if (pauseTo > pauseFrom && frame == pauseTo) manager->GameState->RemoveState(ActiveStateEnum::Setting);
      run.Runtime().Tick(step);
      // The tick for this frame has already run, so the time passed is frame + 1 steps.
      if (ds.GetVariable("Checkpoint") == LuaValue("second")) chosenAt = (frame + 1) * step;
    }
    // Allows one and a half frames, 0.075 s, for the choice landing on a neighbouring frame.
    EXPECT_NEAR(chosenAt, row.ChosenAt, step * 1.5) << row.Name;
    // The time-out must take the second response, without the first one having been the last to
    // set the checkpoint.
    EXPECT_NE(ds.GetVariable("Checkpoint"), LuaValue("first")) << row.Name;
  }
}

}  // namespace

namespace {

// Asks for the current actor, clip and conversation in both halves, and checks whether asking
// changed the half.
TEST_F(StoryFlowTest, CurrentClipAndConversationFollowTheHalf) {
  struct Row {
    const char* Actor;
    bool IsDay;
    // Written to Teyra's night node in each row, even when Volmarin is current; his row by day
    // shows that her last case does not affect him.
    const char* TeyraNight;
    const char* Clip;
    const char* Conversation;
    // IsDay after the conversation was asked for. It differs from the row's own IsDay in one case:
    // Teyra by day with her last case next.
    bool ThenIsDay;
  };
  const std::vector<Row> rows = {
      {"Teyra", true, "Teyra_N1_S1", "Teyra_D1_S1", "Teyra_Day1", true},
      {"Teyra", false, "Teyra_N1_S1", "Teyra_N1_S1", "Teyra_Night1", false},
      // Her last case is a night scene: the clip still follows the half, the conversation turns it.
      {"Teyra", true, "Teyra_Case1_N3_S1", "Teyra_D1_S1", "Teyra_Night1", false},
      {"Volmarin", true, "Teyra_Case1_N3_S1", "Volmarin_D1_S1", "Volmarin_Day1", true},
      {"Volmarin", false, "", "Volmarin_Intro_D1_S1", "Volmarin_Night1", false},
      {"", true, "", "", "", true},
  };
  StoryRun run(_data);
  auto& ds = Start(run);
  // Volmarin's night node and night conversation are not written here, so the values expected in
  // his night row do not come from this list.
  Write(ds, {{"Teyra", "DayNode", "Teyra_D1_S1"}, {"Teyra", "DayConversation", "Teyra_Day1"},
             {"Teyra", "NightConversation", "Teyra_Night1"}, {"Volmarin", "DayNode", "Volmarin_D1_S1"},
             {"Volmarin", "DayConversation", "Volmarin_Day1"}});
  for (const auto& row : rows) {
    std::string name = std::string(row.Actor) + (row.IsDay ? " by day, " : " at night, ") + row.TeyraNight;
    // IsDay is written again for each row, because a previous GetCurrentConversation may have
    // turned it to night.
    Write(ds, {{"", "CurrentActor", row.Actor}, {"", "IsDay", row.IsDay}, {"Teyra", "NightNode", row.TeyraNight}});
    EXPECT_EQ(GamePlayManager::GetCurrentActor(), row.Actor) << name;
    // The clip has to be asked for before the conversation. For Teyra's last case the conversation
    // call sets IsDay to false, and a clip read after that would follow the night node instead of
    // giving Teyra_D1_S1.
    EXPECT_EQ(GamePlayManager::GetCurrentClip(), row.Clip) << name;
    EXPECT_EQ(GamePlayManager::GetCurrentConversation(), row.Conversation) << name;
    EXPECT_EQ(ds.GetVariable("IsDay"), LuaValue(row.ThenIsDay)) << name;
  }
}

}  // namespace
