#pragma once
// Rebuilds the dialog-control clips of chat timelines: one 0.1 s chat-message clip per CSV
// time and a last 0.1 s clip at the video's end that opens the conversation and ends the scene.
#include "authoring/common/ToolReport.h"
#include "engine/timeline/TimelineAsset.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Halfday {

class TimelineDialogueSendMessage {
 public:
  using TimelineList = std::vector<std::shared_ptr<Engine::TimelineAsset>>;
  TimelineDialogueSendMessage(const TimelineList& timelines, ToolReport& report)
      : _timelines(timelines), _report(report) {}

  void ReadCSV(std::string_view text, std::string_view source);
  // A timeline whose times would give a clip a negative start (a negative time, a video under
  // 0.1 s or none) is reported and keeps its clips.
  void UpdateDialogueSendMessage();

  const std::vector<std::pair<std::string, std::vector<float>>>& DialogueChatMessages() const {
    return _dialogueChatMessages;
  }

 private:
  void UpdateChatMessage(Engine::TimelineAsset& timeline, const std::vector<float>& times, double videoLength);

  const TimelineList& _timelines;
  ToolReport& _report;
  std::vector<std::pair<std::string, std::vector<float>>> _dialogueChatMessages;
};

}  // namespace Halfday
