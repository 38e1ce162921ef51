/*
 * Tells which save slot belongs to a scene, using two CSV files read into one dictionary. Waking
 * empties the dictionary and reads the checkpoint file, then the timeline file. ReadCSV keeps the
 * first slot stored for a name, so the checkpoint file wins where both list a scene.
 */
#include "flowchart/tables/TimelineSaveSlot.h"

#include "story/state/GameplayRecords.h"

#include "engine/files/FileSystem.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <charconv>

namespace Halfday {

namespace {
// A whole decimal integer, an optional sign included; nothing else.
bool ParseSlot(std::string_view text, int& slot) {
  // std::from_chars accepts a minus sign but no plus, so "+7" is read as "7". Text left over, as
  // in "7x", or a number too large for int makes the parse fail.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, slot);
  return ec == std::errc() && ptr == end && !text.empty();
}
}  // namespace

void TimelineSaveSlot::DescribeFields(Engine::FieldList<TimelineSaveSlot>& f) {
  f.Add("CSVCheckpointSaveslot", &TimelineSaveSlot::CSVCheckpointSaveslot);
  f.Add("CSVTimelineSaveslot", &TimelineSaveSlot::CSVTimelineSaveslot);
}

void TimelineSaveSlot::ReadCSV(std::string_view text, std::string_view source) {
  bool first = true;
  for (const auto& line : ReadSlotCsv(text, source)) {
    if (first) {
      Engine::Log::Info("{}", line.Name);
      Engine::Log::Info("{}", line.Slot);
      first = false;
    }
    if (line.Name.empty() || line.Slot.empty()) {
      Engine::Log::Warning("{}: name : {} , SaveSlot : {}", source, line.Name, line.Slot);
      continue;
    }
    if (_timelineSaveslotDict.contains(line.Name)) continue;
    int slot = 0;
    if (!ParseSlot(line.Slot, slot)) {
      // Slot 0 is always in the slot history, so this scene's checkpoint would offer it.
      Engine::Log::Warning("{}: the slot '{}' of {} is no number; slot 0", source, line.Slot, line.Name);
      // Needed although slot began at 0: for "7x" the failed parse has already stored 7.
      slot = 0;
    }
    _timelineSaveslotDict.emplace(line.Name, slot);
  }
}

int TimelineSaveSlot::GetSaveslot(const std::string& timelineName) const {
  // The start checkpoint is looked up under its scene's name; other names are used as given.
  const std::string_view name = timelineName == StartCheckpoint ? StartCheckpointScene : std::string_view(timelineName);
  if (auto it = _timelineSaveslotDict.find(name); it != _timelineSaveslotDict.end()) return it->second;
  Engine::Log::Info(" {} not contain in timelinesaveslotdict", name);
  return NoSlot;
}

void TimelineSaveSlot::ReadAsset(const std::string& relativePath) {
  if (relativePath.empty()) return;
  std::string reason;
  auto file = Engine::Files::ResolveInside(Engine::Runtime::Current().App().AssetsPath(), relativePath, &reason);
  std::string text;
  // Either step can fail, and both report through the same reason string for the one log line.
  if (!file || !Engine::Files::ReadText(*file, text, &reason)) {
    Engine::Log::Error("Save-slot table '{}' of {} not read: {}", relativePath, Owner().Name(), reason);
    return;
  }
  ReadCSV(text, relativePath);
}

void TimelineSaveSlot::MapSaveslot() {
  ReadAsset(CSVCheckpointSaveslot);
  ReadAsset(CSVTimelineSaveslot);
}

// Read at wake, not at the first frame, so a sibling's first frame (the play-through build)
// already finds the slots.
void TimelineSaveSlot::Wake() {
  // ReadCSV does not overwrite a name, so slots left from an earlier wake would otherwise hide
  // changed ones.
  _timelineSaveslotDict.clear();
  MapSaveslot();
}

}  // namespace Halfday
