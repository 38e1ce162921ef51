#pragma once
// Sets the type (GameOver or GameEnd) and the string reference of each timeline's last
// dialog-control clip from a CSV of name, mode and reference.
#include "authoring/common/ToolReport.h"
#include "engine/timeline/TimelineAsset.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday {

struct DialogueGameOverData {
  std::string Name;
  std::string Mode;
  std::string StringReference;
};

class TimelineDialogueGameOver {
 public:
  using TimelineList = std::vector<std::shared_ptr<Engine::TimelineAsset>>;
  TimelineDialogueGameOver(const TimelineList& timelines, ToolReport& report) : _timelines(timelines), _report(report) {}

  void ReadCSV(std::string_view text, std::string_view source);
  void UpdateDialogueGameOverFromData();

  const std::vector<DialogueGameOverData>& Data() const { return _dialogueGameOverData; }

 private:
  void UpdateDialogueGameOver(Engine::TimelineAsset& timeline, const DialogueGameOverData& data);

  const TimelineList& _timelines;
  ToolReport& _report;
  std::vector<DialogueGameOverData> _dialogueGameOverData;
};

}  // namespace Halfday
