// Typed access to the story values, and the small story components.
#include "core/events/GamePlayEvents.h"
#include "story/state/DialogueVariableManager.h"
#include "story/state/StoryHelpers.h"
#include "tests/story/state/StoryFixture.h"

using namespace Halfday;
using Engine::LuaValue;
using TestSupport::StoryRun;

namespace {

class VariableTest : public TestSupport::StoryTest {
 protected:
  Engine::Ref<DialogueVariableManager> Place(StoryRun&) {
    auto m = Engine::GameObject::Create("DialogueVariableManager")->AddComponent<DialogueVariableManager>();
    m->_nodeClipSaveSlots = {{"Teyra_Prologue_S1", 1}, {"Volmarin_Intro_D1_S1", 2}, {"Teyra_Event1_S1", 3}, {"Dup", 2}};
    return m;
  }
};

TEST_F(VariableTest, StacksFollowTheHalf) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  auto m = Place(run);
  ds.SetVariable("IsDay", false);
  m->AddSelectedStack();
  EXPECT_EQ(m->GetSelectedStack(), 0);
  ds.SetVariable("IsDay", true);
  m->AddSelectedStack();
  m->AddSelectedStack();
  EXPECT_EQ(m->GetSelectedStack(), 2);
  m->AddDayStack("Teyra", true);
  m->AddDayStack("Teyra", true);
  EXPECT_EQ(m->GetDayStack("Teyra", true), 1);
  for (const char* a : {"Teyra", "Volmarin", "Main", "Ossic", "Mireva", "Daska"}) {
    ds.SetActorField(a, "DayStack", 1);
    ds.SetActorField(a, "NightStack", 1);
  }
  m->ClearDayStack(true);
  for (const char* a : {"Teyra", "Volmarin", "Main", "Ossic", "Mireva", "Daska"}) {
    EXPECT_EQ(m->GetDayStack(a, true), 0) << a;
    EXPECT_EQ(m->GetDayStack(a, false), 1) << a;
  }
  ds.SetActorField("Daska", "Relationship", 30);
  ds.SetActorField("Teyra", "Relationship", 75);
  EXPECT_DOUBLE_EQ(m->GetRelationShip("Daska"), 0.5);
  EXPECT_DOUBLE_EQ(m->GetRelationShip("Teyra"), 0.5);
}

TEST_F(VariableTest, WatchedListsHoldExactEntriesAndRefuseBars) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  auto m = Place(run);
  int published = 0;
  auto sub = GamePlayEvents::OnSelectVideoTimeline().Subscribe([&](const std::string&) { ++published; });
  struct Step {
    const char* add;
    const char* timeline;
  } steps[] = {{"X_S10", "|X_S10"}, {"X_S1", "|X_S10|X_S1"}, {"X_S1", "|X_S10|X_S1"}, {"A|B", "|X_S10|X_S1"}};
  for (const auto& s : steps) {
    DialogueVariableManager::AddTimelineToWatchedList(s.add);
    m->AddSurveyWatched(s.add);
    EXPECT_EQ(ds.GetVariable("Timeline"), LuaValue(s.timeline)) << s.add;
    EXPECT_EQ(ds.GetVariable("SurveyWatchlist"), LuaValue(s.timeline)) << s.add;
  }
  EXPECT_EQ(published, 4);  // published first, always
  EXPECT_TRUE(DialogueVariableManager::CheckTimelineHasWatched("X_S1"));
  EXPECT_FALSE(DialogueVariableManager::CheckTimelineHasWatched("X_S"));
  EXPECT_FALSE(m->SurveyWatchedByName("A"));
  DialogueVariableManager::ClearTimelineWatchedList();
  EXPECT_EQ(ds.GetVariable("Timeline"), LuaValue(""));
  sub.Dispose();
}

TEST_F(VariableTest, NodeClipSlotsKeepTheirOrderAndAMissingClipSavesNothing) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  auto m = Place(run);
  EXPECT_EQ(m->GetClipformSaveSlot(2), "Volmarin_Intro_D1_S1");
  EXPECT_EQ(m->GetClipformSaveSlot(8), "");
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Error, "GetClipformSaveSlot not found 8"));

  m->SetSaveSlotFormNodeClip("Nope");
  EXPECT_EQ(ds.GetVariable("SaveSlot"), LuaValue(0));
  EXPECT_FALSE(run.Save->HasSlot(0));

  m->SetSaveSlotFormNodeClip("Teyra_Event1_S1");
  EXPECT_EQ(ds.GetVariable("SaveSlot"), LuaValue(3));
  EXPECT_TRUE(DialogueVariableManager::CheckSaveSlotHasWatched(3));
  EXPECT_EQ(run.Gameplay->Data->SlotIndex, 3);
}

TEST_F(VariableTest, WithoutADialogueSystemReadsAreEmptyAndWritesDropped) {
  StoryRun run(_data);
  auto m = Place(run);
  m->ChangeClip("A");
  EXPECT_EQ(m->GetClipname(), "");
  EXPECT_EQ(m->GetDayCount(), 0);
  EXPECT_FALSE(DialogueVariableManager::HasNewGamePlus());
  EXPECT_GE(_log.Count(Engine::LogLevel::Warning), 4);
  EXPECT_EQ(_log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(VariableTest, LuaScriptFieldsKeepTheirTypesAndTheObserverDestroysOnce) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  auto script = Engine::GameObject::Create("Script")->AddComponent<DialogueLuaScript>();
  script->_variableFieldList = {{"DayCount", LuaValue(3)}, {"Clip", LuaValue("B")}, {"IsDay", LuaValue(false)}};
  script->_actorFieldList = {{"Teyra", "Room", LuaValue("Garden")}, {"Teyra", "Mood", LuaValue(0.25)}};
  script->UpdateVariableFields();
  script->UpdateActorFields();
  EXPECT_EQ(ds.GetVariable("DayCount"), LuaValue(3));
  EXPECT_EQ(ds.GetVariable("Clip"), LuaValue("B"));
  EXPECT_EQ(ds.GetVariable("IsDay"), LuaValue(false));
  EXPECT_TRUE(ds.GetActorField("Teyra", "Mood").IsFloat());

  run.DialogueObject->AddComponent<DialogSystemObserver>();
  run.Runtime().Tick();
  GamePlayEvents::OnToMainMenu().OnNext();
  GamePlayEvents::OnToMainMenu().OnNext();
  run.Runtime().Tick();
  EXPECT_FALSE(Engine::DialogueManager::HasInstance());
  EXPECT_FALSE(GamePlayEvents::OnToMainMenu().HasObservers());
}

}  // namespace
