#pragma once
// Who can be met on the map in a half of the day: one rule for the rooms that light up and for
// the map's own decision to skip the half, so a half is skipped exactly when no room could
// light for anyone listed.
#include <string>
#include <vector>

namespace Halfday::MapAvailability {

// The story values every character's test shares, read once per map.
struct Half {
  bool IsDay = true;
  int DayCount = 0;
  std::string ForceEvent;  // a character name, or empty
  bool ForceEventDay = false;
  bool ForceLowRelationship = false;  // the debug flag that hides every date
};

// One character in that half: whether it can be met, its date flag and room, and why not.
struct Meeting {
  std::string Character;
  bool Available = false;
  bool IsDate = false;
  bool IsFound = false;
  std::string Room;
  std::string Reason;  // empty when available
};

Half ReadHalf(bool isDay);
// Unlocked; not locked for the half unless its own forced event is due in it; not met in the
// half yet; no date before day 16 (or with the debug flag) unless its forced event is due;
// Daska only from a Sense of 50; and nobody else while another character's forced event is due.
Meeting Examine(const std::string& character, const Half& half);

// The half as a line for errors: day, half, forced event and each character's reason.
std::string Describe(const Half& half, const std::vector<Meeting>& meetings);

}  // namespace Halfday::MapAvailability
