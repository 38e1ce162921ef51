#pragma once
// Small reads over a timeline's tracks that every timeline tool needs.
#include "engine/timeline/TimelineAsset.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday {

// Indexes of the tracks of one kind, in track order.
std::vector<std::size_t> TracksOfKind(const Engine::TimelineAsset& timeline, std::string_view kind);
std::optional<std::size_t> FirstTrackOfKind(const Engine::TimelineAsset& timeline, std::string_view kind);

template <class T>
std::shared_ptr<T> AssetAs(const Engine::TimelineClip& clip) {
  return std::dynamic_pointer_cast<T>(clip.Asset);
}

// Removes every clip holding a T from every track; the count removed.
template <class T>
std::size_t RemoveClipsOf(Engine::TimelineAsset& timeline) {
  std::size_t removed = 0;
  for (std::size_t t = 0; t < timeline.Tracks().size(); ++t)
    for (std::size_t c = timeline.Tracks()[t].Clips.size(); c-- > 0;)
      if (AssetAs<T>(timeline.Tracks()[t].Clips[c])) removed += timeline.RemoveClip(t, c) ? 1 : 0;
  return removed;
}

// The first timeline of the list named exactly `name`, or null.
std::shared_ptr<Engine::TimelineAsset> FindTimeline(const std::vector<std::shared_ptr<Engine::TimelineAsset>>& list,
                                                    std::string_view name);

// A single-precision constant widened, as the tools' CSV times and fixed lengths are.
inline constexpr double kTenthSecond = double(0.1f);

}  // namespace Halfday
