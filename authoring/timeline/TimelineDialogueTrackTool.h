#pragma once
// Places the choice clip (the last dialog-control clip) of each timeline from a CSV of choice
// times: it starts 1 s before the time and runs to the end of the video. Also moves end clips
// to the last 0.1 s and points the video clips' sound at a mixer group.
#include "authoring/common/ToolReport.h"
#include "engine/timeline/TimelineAsset.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Halfday {

struct DialogueActionData {
  std::string ClipName;
  float TimeStart = 0;
};

class TimelineDialogueTrackTool {
 public:
  using TimelineList = std::vector<std::shared_ptr<Engine::TimelineAsset>>;
  TimelineDialogueTrackTool(const TimelineList& timelines, ToolReport& report) : _timelines(timelines), _report(report) {}

  // The mixer group name the video clips' sound goes to.
  std::string _videoAudioMixerGroup;

  // A time that is no finite number is reported with its line and skipped; a time under 1 s
  // starts the clip at 0, with a warning.
  void ReadCSV(std::string_view text, std::string_view source);
  void UpdateDialogTrackFromData();
  void UpdateDialogueTrackWithContinue();
  void UpdateAudioMixerGroupToVideoTrack();

  const std::vector<std::pair<std::string, std::vector<DialogueActionData>>>& DialogueActionDatas() const {
    return _dialogueActionDatas;
  }

 private:
  void UpdateDialogueTrack(Engine::TimelineAsset& timeline, const DialogueActionData& data);

  const TimelineList& _timelines;
  ToolReport& _report;
  std::vector<std::pair<std::string, std::vector<DialogueActionData>>> _dialogueActionDatas;
};

}  // namespace Halfday
