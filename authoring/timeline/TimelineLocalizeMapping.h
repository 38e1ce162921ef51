#pragma once
// Places the subtitle (localized-control) clips of story timelines from the subtitle sheet: one
// clip per sheet line at its start and length, holding the line's localization key. Works on
// its own list (playableAssets) or on the whole registry.
#include "authoring/common/ToolReport.h"
#include "engine/timeline/TimelineAsset.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Halfday {

struct DialogueTimelineData {
  std::string ClipName;
  std::string Key;
  float Start = 0;
  float Duration = 0;
  std::string Message;
};

class TimelineLocalizeMapping {
 public:
  using TimelineList = std::vector<std::shared_ptr<Engine::TimelineAsset>>;
  TimelineLocalizeMapping(const TimelineList& timelineTools, ToolReport& report)
      : _timelineTools(timelineTools), _report(report) {}

  // The tool's own list.
  TimelineList playableAssets;

  // Header skipped; a line that cannot be used (too few fields, an empty key or timeline, a
  // start or length that is no finite number, or negative) is dropped with a warning.
  void ReadCSV(std::string_view text, std::string_view source);
  // Adds a localized-control track to each timeline of the own list that has none.
  void AddLocalizedControlTrackToAssets();
  // A timeline without a localized-control track is reported and keeps its clips.
  void MapCSVDataToPlayableAssets();
  void ClearLocalizedTracksFromAssets();
  // Rebuilds from the sheet: every registry timeline loses its subtitle clips first.
  void MapTimelineAssetWithTimelineData();
  void DeleteAllClipAssets();

  const std::vector<std::pair<std::string, std::vector<DialogueTimelineData>>>& TimelineDatas() const {
    return _timelineDatas;
  }

 private:
  bool AddLocalizedControlTrackToTimeline(Engine::TimelineAsset& timeline);
  void DeleteClipAsset(Engine::TimelineAsset& timeline);
  void UpdateTimeline(Engine::TimelineAsset& timeline, const std::vector<DialogueTimelineData>& datas);
  const std::vector<DialogueTimelineData>* Find(std::string_view name) const;

  const TimelineList& _timelineTools;
  ToolReport& _report;
  std::vector<std::pair<std::string, std::vector<DialogueTimelineData>>> _timelineDatas;
};

}  // namespace Halfday
