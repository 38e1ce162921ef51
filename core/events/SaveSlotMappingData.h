#pragma once
// Where to continue the story from: a clip (timeline) and its save slot.
#include <string>

namespace Halfday {

struct SaveSlotMappingData {
  std::string ClipName;
  int SaveSlot = 0;
  friend bool operator==(const SaveSlotMappingData&, const SaveSlotMappingData&) = default;
};

}  // namespace Halfday
