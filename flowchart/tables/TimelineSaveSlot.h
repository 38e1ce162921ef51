#pragma once
// The save slot of each story scene, read from two comma-separated tables ("name,slot" a line):
// the checkpoint table first, then the scene table; a name keeps the first slot it was given.
// Checkpoint nodes offer the reload of their scene's slot.
#include "engine/kernel/ComponentRegistry.h"

#include <map>
#include <string>
#include <string_view>

namespace Halfday {

class TimelineSaveSlot : public Engine::Component {
  HALFDAY_COMPONENT(TimelineSaveSlot, "Halfday::TimelineSaveSlot")

 public:
  static void DescribeFields(Engine::FieldList<TimelineSaveSlot>& f);

  // The slot of a scene with no entry: no checkpoint ever offers a reload for it.
  static constexpr int NoSlot = -1;
  // Looked up as the first scene of the prologue.
  static constexpr std::string_view StartCheckpoint = "Checkpoint_Start";
  static constexpr std::string_view StartCheckpointScene = "Teyra_Prologue_S1";

  // Relative to the assets folder.
  std::string CSVCheckpointSaveslot;
  std::string CSVTimelineSaveslot;

  // NoSlot (logged) for a name the tables do not hold.
  int GetSaveslot(const std::string& timelineName) const;
  // Adds the table's names not yet mapped. `source` names the table in the log. A line of
  // fewer than two cells or with an empty cell is logged and skipped; a slot that is not a
  // whole number maps to 0, with a warning.
  void ReadCSV(std::string_view text, std::string_view source);
  // Reads both tables again (checkpoint table first) without emptying the map.
  void MapSaveslot();
  const std::map<std::string, int, std::less<>>& Slots() const { return _timelineSaveslotDict; }

 protected:
  void Wake() override;

 private:
  void ReadAsset(const std::string& relativePath);
  std::map<std::string, int, std::less<>> _timelineSaveslotDict;
};

}  // namespace Halfday
