/*
 * Merges the numbers of the "slots" lines into one set, so several lines add up and a repeated
 * number counts once.
 */
#include "tools/halfday-content/SaveSlotList.h"

namespace Tools::Content {

std::optional<std::set<int>> ReadSaveSlotList(ContentBuild& build) {
  std::set<int> slots;
  bool listed = false;
  for (const SourceRecord& record : build.Required("slots.txt")) {
    if (record.Keyword != "slots") continue;  // the clip side reads the other lines
    // Set before the numbers are read: a bare "slots" line gives an empty set, not nullopt.
    listed = true;
    FieldCursor fields(record, build.Errors);
    while (fields.HasMore()) {
      if (auto slot = fields.Int("slot")) slots.insert(*slot);
    }
  }
  if (!listed) {
    if (build.Source("slots.txt")) build.Errors.Add("slots.txt", 0, "no \"slots\" line lists the story's slots");
    return std::nullopt;
  }
  return slots;
}

}  // namespace Tools::Content
