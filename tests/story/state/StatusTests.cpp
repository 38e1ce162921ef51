// The player status model (commits, reset, choice feedback) and the game state.
#include "core/events/GamePlayEvents.h"
#include "story/state/GameState.h"
#include "story/state/PlayerStatusModel.h"
#include "tests/story/state/StoryFixture.h"

using namespace Halfday;
using Engine::LuaValue;
using TestSupport::StoryRun;

namespace {

// Checks how temporary relationship and statistic values in the dialogue store become committed
// ones, and how the game state reports pauses. PlaceModel sets up a status model with its actor
// list; a test then writes temporary values to the live store, fires the gameplay events in the
// order play would, and reads the store, the saved slot or the feedback popup. Elapsed time is
// given in frames, 60 to the second. The last test needs no model and drives the state object of a
// GamePlayManager.
class StatusTest : public TestSupport::StoryTest {
 protected:
  struct Placed {
    Engine::Ref<PlayerStatusModel> Model;
    Engine::Ref<DialogueActorSO> Actors;
  };
  // The object stays inactive while its components are added and wired, so the model first becomes
  // active with its actor list in place. Placing it also resets temporary values, so tests that
  // commit gains write them afterwards.
  static Placed PlaceModel(StoryRun& run, std::vector<std::string> names = {"Teyra", "Volmarin", "Ossic", "Main", "Mireva", "Daska"}) {
    auto object = Engine::GameObject::Create("PlayerStatusModel");
    object->SetActive(false);
    Placed p;
    p.Actors = object->AddComponent<DialogueActorSO>();
    p.Actors->ActorNames = std::move(names);
    p.Model = object->AddComponent<PlayerStatusModel>();
    p.Model->_dialogueActorSO = p.Actors;
    object->SetActive(true);
    run.Runtime().Tick();
    return p;
  }
  void TearDown() override {
    // The popup is static and outlives the test, while the handler set by the feedback test refers
    // to that test's local list.
    PlayerStatusModel::SetChoiceFeedbackPopup(nullptr);
    StoryTest::TearDown();
  }
};

// Relationship: 10 - 25 = -15 is raised to 0. Statistic: 240 + 30 = 270 is cut to 250, but 5 - 20
// = -15 stays. The last two sums, 2147485000 and -2147485000, do not fit in 32 bits, so they must
// be added in a wider type and then clamped to the limits, or they would wrap around.
TEST_F(StatusTest, TheEndOfDayCommitClampsAndReadsTheStore) {
  struct Case {
    const char* what;
    const char* actorOrItem;
    bool isActor;
    int committed, temp, expected;
  } cases[] = {
      {"relationship never below 0", "Teyra", true, 10, -25, 0},
      {"statistic at most 250", "Brain", false, 240, 30, 250},
      {"statistic has no lower bound", "Sense", false, 5, -20, -15},
      {"relationship sums in 64 bits", "Volmarin", true, 2147483000, 2000, 2147483647},
      {"statistic sums in 64 bits", "Heart", false, -2147483000, -2000, INT32_MIN},
  };
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  auto placed = PlaceModel(run);
  for (const auto& c : cases) {
    // A relationship keeps its temporary value in a second field of the same actor; a statistic
    // keeps it in a separate item, such as TempBrain for Brain.
    if (c.isActor) {
      ds.SetActorField(c.actorOrItem, "Relationship", c.committed);
      ds.SetActorField(c.actorOrItem, "TempRelationship", c.temp);
    } else {
      ds.SetItemField(c.actorOrItem, "Amount", c.committed);
      ds.SetItemField(std::string("Temp") + c.actorOrItem, "Amount", c.temp);
    }
  }
  run.Runtime().Tick();  // the watchers see the temporary values
  GamePlayEvents::OnEndOfDay().OnNext();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LuaValue got = c.isActor ? ds.GetActorField(c.actorOrItem, "Relationship") : ds.GetItemField(c.actorOrItem, "Amount");
    EXPECT_EQ(got, LuaValue(c.expected));
  }
}

// The second "Teyra" is reported and passed over, and Volmarin after it is still reset. Daska is
// not in the list at all, yet its gain of 12 has to be committed.
TEST_F(StatusTest, AnActorMissingFromTheListIsCommittedAndDuplicatesAreSkipped) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  ds.SetActorField("Daska", "TempRelationship", 9);
  auto placed = PlaceModel(run, {"Teyra", "Teyra", "Volmarin"});
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Error, "\"Teyra\" is listed twice"));
  EXPECT_EQ(ds.GetActorField("Volmarin", "TempRelationship"), LuaValue(0));  // the reset went on
  ds.SetActorField("Daska", "TempRelationship", 12);
  run.Runtime().Tick();
  GamePlayEvents::OnEndOfDay().OnNext();
  EXPECT_EQ(ds.GetActorField("Daska", "Relationship"), LuaValue(12));
  GamePlayEvents::OnEndOfDay().OnNext();  // unpaired: adds again
  EXPECT_EQ(ds.GetActorField("Daska", "Relationship"), LuaValue(24));
}

// The reset clears the temporary values 0.3 s before the end of the day. The gain must be neither
// lost nor counted twice, so Teyra ends at 10 and not at 0 or 20. The slot is read 1.3 s after the
// reset, when its delayed save has run.
TEST_F(StatusTest, AResetBeforeTheEndOfDayCommitsTheGainsOnce) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  auto placed = PlaceModel(run);
  run.Save->SetSlotAndSave(1);
  ds.SetActorField("Teyra", "TempRelationship", 10);
  ds.SetItemField("TempBrain", "Amount", 15);
  run.Runtime().Tick();

  GamePlayEvents::OnOpenGameResult().OnNext();
  run.Runtime().TickFrames(102);  // 1.7 s: the result screen is left
  GamePlayEvents::OnResetTempData().OnNext();
  EXPECT_EQ(ds.GetActorField("Teyra", "TempRelationship"), LuaValue(0));
  run.Runtime().TickFrames(18);  // 2.0 s: the end of the day
  GamePlayEvents::OnEndOfDay().OnNext();
  EXPECT_EQ(ds.GetActorField("Teyra", "Relationship"), LuaValue(10));
  EXPECT_EQ(ds.GetItemField("Brain", "Amount"), LuaValue(15));

  run.Runtime().TickFrames(60);  // the reset's save, 1 s after it
  auto game = run.Save->Storer().Retrieve(1);
  ASSERT_TRUE(game);
  EXPECT_NE(game->List.at(0).Data.find("\"Relationship\":10"), std::string::npos);
}

// The reset's save is still waiting when the dialogue system is replaced. Writing the new store
// then would put DayCount 1 over the 3 in slot 2, so the save has to be dropped. The 90 frames are
// 1.5 s, longer than the delay of 1 s.
TEST_F(StatusTest, TheResetsDelayedSaveIsDroppedWhenTheDialogueSystemWasReplaced) {
  StoryRun run(_data);
  run.StartDialogue();
  auto placed = PlaceModel(run);
  run.Dialogue().SetVariable("DayCount", 3);
  run.Save->SetSlotAndSave(2);
  GamePlayEvents::OnResetTempData().OnNext();
  run.StopDialogue();
  auto& fresh = run.StartDialogue();  // a new gameplay scene reloads slot 2
  run.Save->SetSlotIndex(2);
  run.Save->Load();
  EXPECT_EQ(fresh.GetVariable("DayCount"), LuaValue(3));
  fresh.SetVariable("DayCount", 1);  // as a fresh store would hold
  run.Runtime().TickFrames(90);
  auto game = run.Save->Storer().Retrieve(2);
  EXPECT_NE(game->List.at(0).Data.find("\"DayCount\":3"), std::string::npos);
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Warning, "delayed save is dropped"));
}

// The first change comes 4 s after the first start but only 2 s after the second, so it is silent
// only if the second start restarts the wait. The silent change still updates the snapshot, which
// the next one is compared with.
TEST_F(StatusTest, ChoiceFeedbackIsSuppressedAfterTheLatestGameStartAndDiffsSnapshots) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  auto placed = PlaceModel(run);
  std::vector<ChoiceFeedback> shown;
  PlayerStatusModel::SetChoiceFeedbackPopup([&](const ChoiceFeedback& f) { shown.push_back(f); });
  ds.SetVariable("CurrentActor", "Daska");

  GamePlayEvents::OnGameStart().OnNext();
  run.Runtime().TickFrames(120);  // 2 s
  GamePlayEvents::OnGameStart().OnNext();  // a second start restarts the 3.3333 s
  run.Runtime().TickFrames(120);  // 4 s: 2 s after the latest start
  ds.SetActorField("Daska", "TempRelationship", 5);
  ds.SetItemField("TempBrain", "Amount", 7);
  GamePlayEvents::OnTimelineChanged().OnNext("A");
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(placed.Model->ChoiceSnapshot().at("Daska"), 5);

  // 120 + 90 frames make 3.5 s. Daska then shows 8 - 5 = 3, Brain 7 - 7 = 0 and Sense -4 - 0 = -4.
  run.Runtime().TickFrames(90);  // past 3.3333 s after the latest start
  ds.SetActorField("Daska", "TempRelationship", 8);
  ds.SetItemField("TempSense", "Amount", -4);
  GamePlayEvents::OnTimelineChanged().OnNext("B");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].RelationshipDiff, 3);
  EXPECT_EQ(shown[0].RelationshipMax, 75);
  EXPECT_EQ(shown[0].BrainDiff, 0);
  EXPECT_EQ(shown[0].SenseDiff, -4);

  // Outside the six actor keys the relationship diff is 0.
  for (const char* actor : {"", "Nobody", "TempBrain"}) {
    // Daska's value moves to 20 while another name is current, so a diff of 0 shows that her
    // change is not credited to it.
    ds.SetVariable("CurrentActor", actor);
    ds.SetActorField("Daska", "TempRelationship", 20);
    GamePlayEvents::OnTimelineChanged().OnNext("C");
    EXPECT_EQ(shown.back().RelationshipDiff, 0) << actor;
    EXPECT_EQ(shown.back().RelationshipMax, 155) << actor;
  }

  // After the reset the next clip compares against zeros.
  ds.SetVariable("CurrentActor", "Teyra");
  GamePlayEvents::OnResetTempData().OnNext();
  ds.SetActorField("Teyra", "TempRelationship", 6);
  GamePlayEvents::OnTimelineChanged().OnNext("D");
  EXPECT_EQ(shown.back().RelationshipDiff, 6);
}

TEST_F(StatusTest, AModelDestroyedBeforeTheDialogueNoticeLeavesNoHandler) {
  StoryRun run(_data);
  auto placed = PlaceModel(run);  // no dialogue system: waits for the notice
  Engine::GameObject::Destroy(placed.Model->OwnerRef());
  run.Runtime().Tick();
  // Drops the test's own references, so they do not keep the destroyed model alive when the notice
  // comes.
  placed = {};
  auto& ds = run.StartDialogue();  // invokes the notice
  ds.SetItemField("TempBrain", "Amount", 3);
  run.Runtime().Tick();
  EXPECT_EQ(_log.Count(Engine::LogLevel::Error), 0);
}

// Pause is published for each state newly added, not just the first, while a repeated add
// publishes only the count. Resume waits for the last state to go: removing Setting leaves Map, so
// only the count is published. Removing an absent state from an empty set publishes clear and
// resume again.
TEST_F(StatusTest, GameStatePausesOnTheFirstStateAndResumesOnTheLast) {
  StoryRun run(_data);
  auto object = Engine::GameObject::Create("GamePlayManager");
  auto manager = object->AddComponent<GamePlayManager>();
  ASSERT_TRUE(manager->GameState);
  auto& state = *manager->GameState;
  std::vector<std::string> events;
  Engine::DisposableList subs;
  subs.Add(GamePlayEvents::OnStateEnumValueChanged().Subscribe([&](int n) { events.push_back("count " + std::to_string(n)); }));
  subs.Add(GamePlayEvents::OnPauseGame().Subscribe([&](bool p) { events.push_back(p ? "pause" : "resume"); }));
  subs.Add(GamePlayEvents::OnClearState().Subscribe([&](Engine::Unit) { events.push_back("clear"); }));
  subs.Add(GamePlayEvents::OnActiveStateEnumAdd().Subscribe([&](ActiveStateEnum) { events.push_back("add"); }));

  struct Step {
    bool add;
    ActiveStateEnum state;
    std::vector<std::string> expected;
  } steps[] = {
      {true, ActiveStateEnum::Map, {"add", "pause", "count 1"}},
      {true, ActiveStateEnum::Setting, {"add", "pause", "count 2"}},
      {true, ActiveStateEnum::Setting, {"count 2"}},
      {false, ActiveStateEnum::Setting, {"count 1"}},
      {false, ActiveStateEnum::Map, {"clear", "resume", "count 0"}},
      {false, ActiveStateEnum::Map, {"clear", "resume", "count 0"}},
  };
  for (const auto& s : steps) {
    events.clear();
    s.add ? state.AddState(s.state) : state.RemoveState(s.state);
    EXPECT_EQ(events, s.expected);
  }
  state.AddState(ActiveStateEnum::Result);
  events.clear();
  // Unlike removing the last state, this publishes nothing and leaves the game paused.
  state.ClearActiveStates();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(state.IsPaused);

  std::vector<GameStateEnum> changes;
  subs.Add(GamePlayEvents::OnGameStateChanged().Subscribe([&](GameStateEnum g) { changes.push_back(g); }));
  state.CurrentGameState = GameStateEnum::End;
  // The assignment is picked up by ticking, and the second tick shows that an unchanged state is
  // not published again.
  run.Runtime().Tick();
  run.Runtime().Tick();
  EXPECT_EQ(changes, std::vector<GameStateEnum>{GameStateEnum::End});
}

}  // namespace
