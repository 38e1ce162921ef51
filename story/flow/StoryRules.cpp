/*
 * Decides who is locked, where Mireva stands and whether the coming half is a day, by reading
 * variables and actor fields from the store and writing others back. Nothing is kept here between
 * calls: the store is the only state, so a rule sees what an earlier one wrote. That makes the
 * order inside ApplySceneEndRules matter, since the day rule may write TempIsDay, which the room
 * rules then read as the coming half. The day-count and ghost-count handlers act on their own, and
 * may also force an actor's event through the variable manager.
 */
#include "story/flow/StoryRules.h"

#include "engine/kernel/Log.h"
#include "story/state/StoryStore.h"

#include <string>

namespace Halfday::StoryRules {

namespace {
std::string Text(std::string_view actor, std::string_view field) { return StoryStore::ActorField(actor, field).AsText(); }
bool Flag(std::string_view actor, std::string_view field) { return StoryStore::ActorField(actor, field).AsBool(); }

// Three exclusive ranges: day 4, days 11 to 16, and everything else. On day 12 with SelectedStack
// 2, TempIsDay becomes false and the coming half is a night.
void ApplyDayRule(DialogueVariableManager& variables) {
  int day = StoryStore::Variable("DayCount").AsInt();
  int stack = StoryStore::Variable("SelectedStack").AsInt();
  int ghosts = StoryStore::Variable("GhostKilled").AsInt();
  if (day == 4) {
    StoryStore::SetActorField("Teyra", "DayLock", false);
  } else if (day >= 11 && day <= 16) {
    CheckSelectedStack();
  } else {
    // Days 1 to 3 and 5 to 10 also come here, but fail both tests and change nothing. Day 20 can
    // pass both, as the two are independent.
    if (day >= 17 && ghosts >= 5 && stack >= 1 && Text("Teyra", "DayNode") == "Teyra_Event4_S1") {
      StoryStore::SetVariable("TempIsDay", true);
      StoryStore::SetActorField("Teyra", "DayLock", false);
      variables.SetForceEvent("Teyra", true);
    }
    if (day >= 20) StoryStore::SetActorField("Daska", "DayLock", false);
  }
}

// Mireva's room for the half to come; the first matching row wins.
void ApplyMirevaRooms(const std::string& dayNode, const std::string& nightNode, bool nextIsDay) {
  // A night row beats the day-node rows below it: with a night to come, night node Mireva_N1_S1
  // and day node Mireva_Intro_S1, she goes to the Rooftop, not the Schoolyard. When no row
  // matches, room and lock keep their values.
  if (nextIsDay && dayNode == "Mireva_SubEvent_S1" && nightNode == "Mireva_N2_S1") {
    StoryStore::SetActorField("Mireva", "Room", "Schoolyard");
    StoryStore::SetActorField("Mireva", "DayLock", false);
  } else if (nextIsDay && dayNode == "Mireva_SubEvent_S1" && nightNode == "Mireva_N1_S1") {
    StoryStore::SetActorField("Mireva", "DayLock", true);
  } else if (!nextIsDay && nightNode == "Mireva_N1_S1") {
    StoryStore::SetActorField("Mireva", "Room", "Rooftop");
  } else if (!nextIsDay && nightNode == "Mireva_N2_S1") {
    StoryStore::SetActorField("Mireva", "Room", "FootballField");
  } else if (!nextIsDay && nightNode == "Mireva_N3_S1") {
    StoryStore::SetActorField("Mireva", "Room", "TeacherRoom");
  } else if (dayNode == "Mireva_Intro_S1") {
    StoryStore::SetActorField("Mireva", "Room", "Schoolyard");
  } else if (dayNode == "Mireva_Date_S1") {
    StoryStore::SetActorField("Mireva", "Room", "Rooftop");
  }
}
}  // namespace

void OnDayCountUpdate(DialogueVariableManager& variables, int day) {
  Engine::Log::Info("OnDayCountUpdate {} ", day);
  if (day == 8) StoryStore::SetActorField("Teyra", "DayLock", false);
  if (day > 10) StoryStore::SetVariable("TempIsDay", true);
  if (day == 13 && Text("Ossic", "DayNode") == "Ossic_SubEvent_S1") {
    StoryStore::SetActorField("Ossic", "DayLock", false);
    variables.SetForceEvent("Ossic", true);
  }
}

void OnGhostKilled(DialogueVariableManager& variables, int killed) {
  bool mireva = Flag("Mireva", "IsUnlocked");
  bool ossic = Flag("Ossic", "IsUnlocked");
  // Acts at a count of exactly 3, and on one actor at most: Mireva if she is still locked,
  // otherwise Ossic.
  if (killed != 3 || (mireva && ossic)) return;
  const char* next = mireva ? "Ossic" : "Mireva";
  StoryStore::SetActorField(next, "IsUnlocked", true);
  variables.SetForceEvent(next, true);
}

void CheckSelectedStack() { StoryStore::SetVariable("TempIsDay", StoryStore::Variable("SelectedStack").AsInt() <= 1); }

SceneEnd ApplySceneEndRules(DialogueVariableManager& variables) {
  ApplyDayRule(variables);

  std::string ossicNight = Text("Ossic", "NightNode");
  bool isDay = StoryStore::Variable("IsDay").AsBool();
  // Must stay ahead of the last rule of this function, which writes the same lock and can open it
  // again in the same call.
  if (!isDay && Flag("Ossic", "IsUnlocked") && ossicNight == "Ossic_N1_S1") StoryStore::SetActorField("Ossic", "NightLock", true);

  // By now the day rule and Ossic's lock are already written; Mireva's rooms are not. The played
  // flag lets this branch run once, so the next scene end goes through to Ended.
  if (StoryStore::Variable("GrandmaChatEvent").AsInt() >= 2 && !StoryStore::Variable("GrandmaChatEventPlayed").AsBool()) {
    StoryStore::SetVariable("GrandmaChatEventPlayed", true);
    StoryStore::SetVariable("GrandmaChatEvent", 0);
    return SceneEnd::HeldBack;
  }

  std::string mirevaDay = Text("Mireva", "DayNode");
  std::string mirevaNight = Text("Mireva", "NightNode");
  // Read only after ApplyDayRule, which may just have changed it.
  bool nextIsDay = StoryStore::Variable("TempIsDay").AsBool();
  Engine::Log::Info("Mireva day node {} night node {}", mirevaDay, mirevaNight);
  ApplyMirevaRooms(mirevaDay, mirevaNight, nextIsDay);

  Engine::Log::Info("next is day {} Mireva {} {} Ossic {}", nextIsDay, mirevaDay, mirevaNight, ossicNight);
  // Ossic's night opens again once Mireva's first night follows her side event.
  if (!nextIsDay && mirevaDay == "Mireva_SubEvent_S1" && mirevaNight == "Mireva_N1_S1" && ossicNight == "Ossic_N1_S1")
    StoryStore::SetActorField("Ossic", "NightLock", false);
  return SceneEnd::Ended;
}

}  // namespace Halfday::StoryRules
