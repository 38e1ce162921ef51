/*
 * Collects message times per timeline name from a CSV, then replaces the dialog-control clips of
 * those timelines with one short clip per time and a closing clip. ReadCSV fills the list that
 * UpdateDialogueSendMessage walks, so it runs first. The checks on a timeline come before its old
 * clips are removed, so a refused timeline is left unchanged.
 */
#include "authoring/timeline/TimelineDialogueSendMessage.h"

#include "authoring/common/CsvText.h"
#include "authoring/timeline/PlainCsvRows.h"
#include "authoring/timeline/TimelineEdits.h"
#include "authoring/timeline/VideoTrackServices.h"
#include "story/tracks/DialogControlTrack.h"

#include <fmt/format.h>

#include <algorithm>

namespace Halfday {

void TimelineDialogueSendMessage::ReadCSV(std::string_view text, std::string_view source) {
  _dialogueChatMessages.clear();
  ReadPlainCsvRows(text, source, 2, _report, [&](const PlainCsvRow& row) {
    const std::string& name = row.Fields[0];
    if (name.empty()) {
      _report.Error(RowPlace(source, row.Line) + "key is empty  , ");
      return false;
    }
    // A time that does not parse ends the read, but the rows before it stay stored and can still
    // be applied.
    auto time = Csv::ParseFloat(row.Fields[1]);
    if (!time) {
      _report.Error(fmt::format("{}message time '{}' is no number; reading stops here", RowPlace(source, row.Line),
                                Csv::Trim(row.Fields[1])));
      return false;
    }
    // Rows of one name gather under one entry, in file order, and names keep the order they first
    // appear in. insert may reallocate the vector, so its returned iterator has to replace the old
    // one.
    auto it = std::find_if(_dialogueChatMessages.begin(), _dialogueChatMessages.end(),
                           [&](const auto& entry) { return entry.first == name; });
    if (it == _dialogueChatMessages.end()) it = _dialogueChatMessages.insert(it, {name, {}});
    it->second.push_back(*time);
    return true;
  });
}

void TimelineDialogueSendMessage::UpdateDialogueSendMessage() {
  for (const auto& [name, times] : _dialogueChatMessages) {
    _report.Log(name);
    auto timeline = FindTimeline(_timelines, name);
    if (!timeline) {
      _report.Line(ToolColor::Red, "timeline " + name + " not found ");
      continue;
    }
    // The closing clip starts 0.1 s before the video's end, so a shorter video would give it a
    // negative start.
    const double videoLength = VideoTrackServices::GetDuration(*timeline, _report);
    if (videoLength < kTenthSecond) {
      _report.Error(fmt::format("'{}': the video lasts {} s, too short for the closing 0.1 s clip; clips left as they were",
                                name, videoLength));
      continue;
    }
    // One negative time refuses the whole timeline, so it never ends up with just part of its
    // messages.
    if (auto negative = std::find_if(times.begin(), times.end(), [](float t) { return t < 0; }); negative != times.end()) {
      _report.Error(fmt::format("'{}': message time {} is negative; clips left as they were", name, *negative));
      continue;
    }
    // UpdateChatMessage only adds clips; without this removal a second run would double them.
    RemoveClipsOf<DialogControlAsset>(*timeline);
    UpdateChatMessage(*timeline, times, videoLength);
  }
}

void TimelineDialogueSendMessage::UpdateChatMessage(Engine::TimelineAsset& timeline, const std::vector<float>& times,
                                                    double videoLength) {
  // With several dialog-control tracks, each gets the full set of clips.
  for (std::size_t t : TracksOfKind(timeline, DialogControlAsset::Kind)) {
    for (float time : times) {
      // A new asset per clip, so a later edit of one message does not change the others.
      auto asset = std::make_shared<DialogControlAsset>();
      asset->Data.DialogueType = DialogueType::SendMessage;
      timeline.AddClip(t, time, kTenthSecond, asset).DisplayName = "ChatMessage";
    }
    // For a 12 s video this clip runs from about 11.9 s to 12 s.
    auto last = std::make_shared<DialogControlAsset>();
    last->Data.DialogueType = DialogueType::ContinueAndEnd;
    timeline.AddClip(t, videoLength - kTenthSecond, kTenthSecond, last);
  }
}

}  // namespace Halfday
