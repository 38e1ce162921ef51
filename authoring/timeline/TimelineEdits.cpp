/*
 * Linear lookups of tracks by kind and of timelines by name. Tracks are returned as indexes, which
 * callers hand to calls such as EditTrack and AddClip.
 */
#include "authoring/timeline/TimelineEdits.h"

namespace Halfday {

std::vector<std::size_t> TracksOfKind(const Engine::TimelineAsset& timeline, std::string_view kind) {
  std::vector<std::size_t> found;
  for (std::size_t t = 0; t < timeline.Tracks().size(); ++t)
    if (timeline.Tracks()[t].Kind == kind) found.push_back(t);
  return found;
}

std::optional<std::size_t> FirstTrackOfKind(const Engine::TimelineAsset& timeline, std::string_view kind) {
  for (std::size_t t = 0; t < timeline.Tracks().size(); ++t)
    if (timeline.Tracks()[t].Kind == kind) return t;
  return std::nullopt;
}

std::shared_ptr<Engine::TimelineAsset> FindTimeline(const std::vector<std::shared_ptr<Engine::TimelineAsset>>& list,
                                                    std::string_view name) {
  // Null entries in the list are passed over; when two timelines share a name, the earlier one is
  // returned.
  for (const auto& timeline : list)
    if (timeline && timeline->Name() == name) return timeline;
  return nullptr;
}

}  // namespace Halfday
