/*
 * Reads and writes named values of the story store for gameplay code. Apart from the clip-to-slot
 * table nothing is cached here, so a read reflects the store's present value. Values are either
 * global variables or per-actor fields, and a day or night flag picks between paired field names.
 * The save-slot methods also involve GameSave, and the two watched lists are single text values
 * that share one append helper.
 */
#include "story/state/DialogueVariableManager.h"

#include "core/events/GamePlayEvents.h"
#include "engine/dialogue/StoryList.h"
#include "engine/kernel/Log.h"
#include "story/state/GameSave.h"
#include "story/state/StoryStore.h"

namespace Halfday {

namespace {
// The actors whose stacks ClearDayStack resets; one left out of this list would keep its old stack
// value.
constexpr const char* kActors[] = {"Teyra", "Volmarin", "Main", "Ossic", "Mireva", "Daska"};

// Reads the whole list and writes it back only if the name is new and Append accepts it. A
// duplicate or a refused name leaves the variable untouched.
void AppendExact(const char* variable, const std::string& name) {
  std::string list = StoryStore::Variable(variable).AsText();
  if (Engine::StoryList::Contains(list, name)) return;
  if (auto appended = Engine::StoryList::Append(list, name)) StoryStore::SetVariable(variable, *appended);
}
}  // namespace

void DialogueVariableManager::ChangeClip(const std::string& clipName) { StoryStore::SetVariable("Clip", clipName); }
std::string DialogueVariableManager::GetClipname() const { return StoryStore::Variable("Clip").AsText(); }
std::string DialogueVariableManager::GetDayNode(const std::string& actor, bool isDay) const {
  return StoryStore::ActorField(actor, isDay ? "DayNode" : "NightNode").AsText();
}
std::string DialogueVariableManager::GetCurrentActor() { return StoryStore::Variable("CurrentActor").AsText(); }
void DialogueVariableManager::GetCharactorData(const std::string& actor) const {
  (void)StoryStore::ActorField(actor, "Room");
}

double DialogueVariableManager::GetRelationShip(const std::string& actor) const {
  int raw = StoryStore::ActorField(actor, "Relationship").AsInt();
  // The full score is 60 for Daska and 150 for other actors: a raw 30 gives 30 / 60.0 = 0.5 for
  // Daska and 0.2 for the others. The result is not clamped, so a raw value above the full score
  // gives more than 1.
  double max = actor == "Daska" ? 60.0 : 150.0;
  double value = raw / max;
  Engine::Log::Info("GetRelationShip {} {} {} {}", actor, raw, max, value);
  return value;
}
int DialogueVariableManager::GetRawRelationShip(const std::string& actor) const {
  return StoryStore::ActorField(actor, "Relationship").AsInt();
}
int DialogueVariableManager::GetTempRelationShip(const std::string& actor) const {
  return StoryStore::ActorField(actor, "TempRelationship").AsInt();
}

int DialogueVariableManager::GetSelectedStack() const {
  int value = StoryStore::Variable("SelectedStack").AsInt();
  Engine::Log::Info("Get SelectedStack {}", value);
  return value;
}
void DialogueVariableManager::AddSelectedStack() {
  if (!GetIsDay()) return;
  // The sum is formed in 64 bits so it can't overflow: 2147483647 becomes 2147483648, exceeds
  // INT32_MAX and is stored as 2147483647 again.
  std::int64_t next = static_cast<std::int64_t>(GetSelectedStack()) + 1;
  int value = next > INT32_MAX ? INT32_MAX : static_cast<int>(next);
  StoryStore::SetVariable("SelectedStack", value);
  Engine::Log::Info("Add SelectedStack {}", value);
}
void DialogueVariableManager::ClearSelectedStack() { StoryStore::SetVariable("SelectedStack", 0); }
int DialogueVariableManager::GetDayStack(const std::string& actor, bool isDay) const {
  return StoryStore::ActorField(actor, isDay ? "DayStack" : "NightStack").AsInt();
}
// Sets a mark rather than counting: a second pick in the same half leaves 1. ClearDayStack puts it
// back to 0.
void DialogueVariableManager::AddDayStack(const std::string& actor, bool isDay) {
  StoryStore::SetActorField(actor, isDay ? "DayStack" : "NightStack", 1);
}
void DialogueVariableManager::ClearDayStack(bool isDay) {
  for (const char* actor : kActors) StoryStore::SetActorField(actor, isDay ? "DayStack" : "NightStack", 0);
}
bool DialogueVariableManager::GetIsDay() const { return StoryStore::Variable("IsDay").AsBool(); }
int DialogueVariableManager::GetDayCount() const { return StoryStore::Variable("DayCount").AsInt(); }
bool DialogueVariableManager::GetCharacterIsDate(const std::string& actor) const {
  return StoryStore::ActorField(actor, "IsDate").AsBool();
}

void DialogueVariableManager::SetForceEvent(const std::string& actor, bool isDay) {
  StoryStore::SetVariable("ForceEvent", actor);
  StoryStore::SetVariable("ForceEventDay", isDay);
}
std::string DialogueVariableManager::GetForceEvent() const { return StoryStore::Variable("ForceEvent").AsText(); }
bool DialogueVariableManager::GetForceEventIsDay() const { return StoryStore::Variable("ForceEventDay").AsBool(); }
// Clears the actor name alone; ForceEventDay keeps its last value, so it has meaning only together
// with a set name.
void DialogueVariableManager::RemoveForceEvent() { StoryStore::SetVariable("ForceEvent", ""); }

bool DialogueVariableManager::IsContinueScene() const { return StoryStore::Variable("IsContinueScene").AsBool(); }
// GamePlayManager sets this to true on a pick, and its OnGameStart then resumes the stored actor
// instead of opening the day selector.
void DialogueVariableManager::SetContinueScene(bool value) { StoryStore::SetVariable("IsContinueScene", value); }
bool DialogueVariableManager::HasNewGamePlus() { return StoryStore::Variable("HasNewGamePlus").AsBool(); }
void DialogueVariableManager::SetNewGamePlus(bool value) { StoryStore::SetVariable("HasNewGamePlus", value); }
bool DialogueVariableManager::IsNewGamePlus() { return StoryStore::Variable("IsNewGamePlus").AsBool(); }
void DialogueVariableManager::SetIsNewGame(bool value) { StoryStore::SetVariable("IsNewGamePlus", value); }
// Reads the survey list as the game always has; its one caller discards the result.
bool DialogueVariableManager::GetDateStarted() const { return StoryStore::Variable("SurveyWatchlist").AsBool(); }

void DialogueVariableManager::SetSaveSlot(int slot) { StoryStore::SetVariable("SaveSlot", slot); }

void DialogueVariableManager::SetSaveSlotFormNodeClip(const std::string& clipName) {
  Engine::Log::Info("SetSaveSlotFormNodeClip {}", clipName);
  // The first entry with the clip name wins and ends the search. SaveSlot is written before
  // GameSave is called, so the store already holds the new number by then. A clip missing from the
  // table changes no slot and saves nothing.
  for (const auto& [clip, slot] : _nodeClipSaveSlots) {
    if (clip != clipName) continue;
    SetSaveSlot(slot);
    GameSave::Instance()->SetSlotAndSave(slot);
    Engine::Log::Info("SetSaveSlot {}", slot);
    return;
  }
}

std::string DialogueVariableManager::GetClipformSaveSlot(int slot) const {
  // Several clips may share a slot, and the earliest entry is returned: with A and B both at 2,
  // slot 2 gives A.
  for (const auto& [clip, s] : _nodeClipSaveSlots)
    if (s == slot) return clip;
  Engine::Log::Error("GetClipformSaveSlot not found {}", slot);
  return {};
}

bool DialogueVariableManager::CheckSaveSlotHasWatched(int slot) { return GameSave::Instance()->HasSlot(slot); }

bool DialogueVariableManager::SurveyWatchedByName(const std::string& name) const {
  return Engine::StoryList::Contains(StoryStore::Variable("SurveyWatchlist").AsText(), name);
}
void DialogueVariableManager::AddSurveyWatched(const std::string& name) {
  // Announced on each call, before the append and also for a name already listed.
  GamePlayEvents::OnSelectVideoTimeline().OnNext(name);
  AppendExact("SurveyWatchlist", name);
}
bool DialogueVariableManager::CheckTimelineHasWatched(const std::string& clipName) {
  return Engine::StoryList::Contains(StoryStore::Variable("Timeline").AsText(), clipName);
}
void DialogueVariableManager::AddTimelineToWatchedList(const std::string& clipName) { AppendExact("Timeline", clipName); }
void DialogueVariableManager::ClearTimelineWatchedList() { StoryStore::SetVariable("Timeline", ""); }

}  // namespace Halfday
