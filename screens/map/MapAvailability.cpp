/*
 * Decides whether a character can be met in one half of the day from story variables and actor
 * fields. ReadHalf takes the shared values once, Examine weighs one character's own fields against
 * them, and Describe turns the results into a line for the log.
 */
#include "screens/map/MapAvailability.h"

#include "core/keys/StoryKeys.h"
#include "debug/flags/DebugManager.h"
#include "engine/kernel/Runtime.h"
#include "story/state/StoryStore.h"

#include <fmt/format.h>

namespace Halfday::MapAvailability {

namespace {
constexpr int kFirstDateDay = 16;
constexpr int kDaskaSense = 50;

bool ActorBool(const std::string& actor, std::string_view field) { return StoryStore::ActorField(actor, field).AsBool(); }
}  // namespace

Half ReadHalf(bool isDay) {
  Half half;
  half.IsDay = isDay;
  half.DayCount = StoryStore::Variable(DialogueVariableKeys::DayCount).AsInt();
  half.ForceEvent = StoryStore::Variable(DialogueVariableKeys::ForceEvent).AsText();
  half.ForceEventDay = StoryStore::Variable(DialogueVariableKeys::ForceEventDay).AsBool();
  // Reading the flag must not place a debug manager in a scene that has none.
  auto debug = Engine::Runtime::Current().Scenes().FindFirst<DebugManager>();
  half.ForceLowRelationship = debug && debug->ForceLowRelationship;
  return half;
}

Meeting Examine(const std::string& character, const Half& half) {
  Meeting m;
  m.Character = character;
  m.IsDate = ActorBool(character, FieldKey::IsDate);
  m.IsFound = ActorBool(character, FieldKey::IsFound);
  m.Room = StoryStore::ActorField(character, FieldKey::Room).AsText();

  // A forced event is due only in its own half: ForceEventDay true matches a day map, false a
  // night map. The flag can match with no event named, so the name is tested for empty below.
  const bool forcedHalf = half.ForceEventDay == half.IsDay;
  const bool ownForcedEvent = forcedHalf && half.ForceEvent == character;
  const bool locked = ActorBool(character, half.IsDay ? FieldKey::DayLock : FieldKey::NightLock) && !ownForcedEvent;
  const int stack = StoryStore::ActorField(character, half.IsDay ? FieldKey::DayStack : FieldKey::NightStack).AsInt();
  // IsDate alone hides a character on day 15 but no longer on day 16.
  const bool dateHidden = half.DayCount < kFirstDateDay ? m.IsDate : half.ForceLowRelationship;

  // The first test that matches gives the reason, so the order decides what is reported when
  // several apply. A character's own forced event lifts the lock and the date test, but not the
  // unlock, stack or Sense tests.
  if (forcedHalf && !half.ForceEvent.empty() && !ownForcedEvent) m.Reason = "the forced event of " + half.ForceEvent;
  else if (!ActorBool(character, FieldKey::IsUnlocked)) m.Reason = "not unlocked";
  else if (locked) m.Reason = half.IsDay ? "DayLock" : "NightLock";
  else if (stack > 0) m.Reason = fmt::format("met this half ({} {})", half.IsDay ? "DayStack" : "NightStack", stack);
  else if (dateHidden && !ownForcedEvent) m.Reason = "a date before its day";
  else if (character == "Daska" && StoryStore::ItemField(ItemKey::Sense, FieldKey::Amount).AsInt() < kDaskaSense)
    m.Reason = "Sense below 50";
  m.Available = m.Reason.empty();
  return m;
}

std::string Describe(const Half& half, const std::vector<Meeting>& meetings) {
  std::string out = fmt::format("DayCount {}, IsDay {}, ForceEvent '{}' ({})", half.DayCount, half.IsDay,
                                half.ForceEvent, half.ForceEventDay ? "day" : "night");
  for (const auto& m : meetings)
    out += fmt::format("; {}: {}", m.Character, m.Available ? "available in room '" + m.Room + "'" : m.Reason);
  return out;
}

}  // namespace Halfday::MapAvailability
