// Typed access to the story values, and the small story components.
#include "core/events/GamePlayEvents.h"
#include "story/state/DialogueVariableManager.h"
#include "engine/kernel/SceneData.h"
#include "story/state/StoryHelpers.h"
#include "story/state/StoryStateComponents.h"

#include <nlohmann/json.hpp>
#include "tests/story/state/StoryFixture.h"

using namespace Halfday;
using Engine::LuaValue;
using TestSupport::StoryRun;

namespace {

// Places the variable manager beside a StoryRun. Each test decides for itself whether to start the
// dialogue system, because one of them checks the manager without it.
class VariableTest : public TestSupport::StoryTest {
 protected:
  // The unnamed parameter makes the caller build a StoryRun first, so the object is created while
  // a runtime exists.
  Engine::Ref<DialogueVariableManager> Place(StoryRun&) {
    auto m = Engine::GameObject::Create("DialogueVariableManager")->AddComponent<DialogueVariableManager>();
    // Slot 2 is listed twice on purpose: a lookup by slot number has to settle on the earlier
    // entry.
    m->_nodeClipSaveSlots = {{"Teyra_Prologue_S1", 1}, {"Volmarin_Intro_D1_S1", 2}, {"Teyra_Event1_S1", 3}, {"Dup", 2}};
    return m;
  }
};

// Checks the counters against the day and night halves, then the relationship scale. The add made
// while IsDay is false leaves the selected count at 0, and the two day adds then give 2, not 3.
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
  // Two adds for the same actor and half still read 1, so this stack marks a half as used and does
  // not count calls.
  m->AddDayStack("Teyra", true);
  m->AddDayStack("Teyra", true);
  EXPECT_EQ(m->GetDayStack("Teyra", true), 1);
  // Both fields start at 1 for the six actors, so the clear below has to zero the day field and
  // leave the night field at 1. With zeros here a clear of the wrong half would go unnoticed.
  for (const char* a : {"Teyra", "Volmarin", "Main", "Ossic", "Mireva", "Daska"}) {
    ds.SetActorField(a, "DayStack", 1);
    ds.SetActorField(a, "NightStack", 1);
  }
  m->ClearDayStack(true);
  for (const char* a : {"Teyra", "Volmarin", "Main", "Ossic", "Mireva", "Daska"}) {
    EXPECT_EQ(m->GetDayStack(a, true), 0) << a;
    EXPECT_EQ(m->GetDayStack(a, false), 1) << a;
  }
  // Different raw values both read as 0.5, so the scale depends on the actor. On a linear scale
  // the full mark would be 60 for Daska (30 / 60) and 150 for Teyra (75 / 150).
  ds.SetActorField("Daska", "Relationship", 30);
  ds.SetActorField("Teyra", "Relationship", 75);
  EXPECT_DOUBLE_EQ(m->GetRelationShip("Daska"), 0.5);
  EXPECT_DOUBLE_EQ(m->GetRelationShip("Teyra"), 0.5);
}

// Both lists are single strings in which a bar goes before each name, so names must match whole
// and may not contain a bar. X_S1 is added although X_S10 already contains its letters, the second
// X_S1 changes nothing, and A|B is refused because it would read back as two entries.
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
  // X_S begins both stored names, so a plain substring search would wrongly find it.
  EXPECT_FALSE(DialogueVariableManager::CheckTimelineHasWatched("X_S"));
  EXPECT_FALSE(m->SurveyWatchedByName("A"));
  DialogueVariableManager::ClearTimelineWatchedList();
  EXPECT_EQ(ds.GetVariable("Timeline"), LuaValue(""));
  // The handler holds a reference to the local counter, so it is disposed before that counter goes
  // out of scope.
  sub.Dispose();
}

TEST_F(VariableTest, NodeClipSlotsKeepTheirOrderAndAMissingClipSavesNothing) {
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  auto m = Place(run);
  // Dup also maps to slot 2 but stands later in the table, so the first match wins.
  EXPECT_EQ(m->GetClipformSaveSlot(2), "Volmarin_Intro_D1_S1");
  EXPECT_EQ(m->GetClipformSaveSlot(8), "");
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Error, "GetClipformSaveSlot not found 8"));

  // A name outside the table must leave no trace: SaveSlot reads 0, and slot 0 must not receive a
  // game because of it.
  m->SetSaveSlotFormNodeClip("Nope");
  EXPECT_EQ(ds.GetVariable("SaveSlot"), LuaValue(0));
  EXPECT_FALSE(run.Save->HasSlot(0));

  // One call moves three things together: the SaveSlot variable, the watched check for slot 3 and
  // the slot index in the gameplay record.
  m->SetSaveSlotFormNodeClip("Teyra_Event1_S1");
  EXPECT_EQ(ds.GetVariable("SaveSlot"), LuaValue(3));
  EXPECT_TRUE(DialogueVariableManager::CheckSaveSlotHasWatched(3));
  EXPECT_EQ(run.Gameplay->Data->SlotIndex, 3);
}

// StartDialogue is not called here. The four calls below each hit the absent system, hence at
// least four warnings, and none may be raised to an error.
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

  // The tick lets the observer go through a frame before the menu event is raised. Both events
  // come before the next tick, so the second arrives while the destruction asked for by the first
  // may still be waiting.
  run.DialogueObject->AddComponent<DialogSystemObserver>();
  run.Runtime().Tick();
  GamePlayEvents::OnToMainMenu().OnNext();
  GamePlayEvents::OnToMainMenu().OnNext();
  run.Runtime().Tick();
  EXPECT_FALSE(Engine::DialogueManager::HasInstance());
  EXPECT_FALSE(GamePlayEvents::OnToMainMenu().HasObservers());
}

TEST_F(VariableTest, SceneDataKeepsTableOrderAndValueTypesAndRefusesBadEntries) {
  StoryRun run(_data);
  // Comes before the loads, since the JSON names its components by type string.
  RegisterStoryStateComponents();
  struct Case {
    const char* what;
    const char* component;
    bool loads;
  } cases[] = {
      {"ordered table", R"({"type": "Halfday::DialogueVariableManager", "fields": {"_nodeClipSaveSlots": [["B", 2], ["A", 2]]}})", true},
      {"three-entry pair", R"({"type": "Halfday::DialogueVariableManager", "fields": {"_nodeClipSaveSlots": [["B", 2, 3]]}})", false},
      {"typed values", R"({"type": "Halfday::DialogueLuaScript", "fields": {"_variableFieldList": [{"VariableName": "DayCount", "Value": 2}, {"VariableName": "Clip", "Value": "2"}]}})", true},
      {"null value", R"({"type": "Halfday::DialogueLuaScript", "fields": {"_variableFieldList": [{"VariableName": "DayCount", "Value": null}]}})", false},
      {"missing actor", R"({"type": "Halfday::DialogueLuaScript", "fields": {"_actorFieldList": [{"FieldName": "Room", "Value": "x"}]}})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto document = nlohmann::json::parse(std::string(R"({"objects": [{"name": "O", "components": [)") + c.component + "]}]}");
    auto scene = Engine::LoadSceneFromData("Case", document, Engine::LoadSceneMode::Additive, "case.json");
    EXPECT_EQ(scene.IsValid(), c.loads);
    if (!scene.IsValid()) continue;
    auto& root = *scene.Get()->RootObjects().at(0);
    // B stands before A for the same slot, so a loader that sorted the names would answer A.
    if (auto m = root.GetComponent<DialogueVariableManager>()) {
      EXPECT_EQ(m->GetClipformSaveSlot(2), "B");
    }
    if (auto script = root.GetComponent<DialogueLuaScript>()) {
      ASSERT_EQ(script->_variableFieldList.size(), 2u);
      // The number 2 and the text "2" must stay different types, as the Lua side tells them apart.
      EXPECT_TRUE(script->_variableFieldList[0].Value.IsInteger());
      EXPECT_TRUE(script->_variableFieldList[1].Value.IsString());
    }
  }
}

}  // namespace
