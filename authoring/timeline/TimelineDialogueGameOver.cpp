/*
 * Reads rows of name, mode and string reference, then writes them onto the dialog-control clips of
 * the timelines with those names. ReadCSV replaces the stored rows, so it has to run before
 * UpdateDialogueGameOverFromData, which looks up one timeline per row. Only the last clip of a
 * dialog-control track is touched, and no clip is added or moved.
 */
#include "authoring/timeline/TimelineDialogueGameOver.h"

#include "authoring/timeline/PlainCsvRows.h"
#include "authoring/timeline/TimelineEdits.h"
#include "core/keys/Enums.h"
#include "story/tracks/DialogControlTrack.h"

#include <fmt/format.h>

#include <algorithm>

namespace Halfday {

void TimelineDialogueGameOver::ReadCSV(std::string_view text, std::string_view source) {
  _dialogueGameOverData.clear();
  ReadPlainCsvRows(text, source, 3, _report, [&](const PlainCsvRow& row) {
    const auto& f = row.Fields;
    if (f[0].empty()) {
      _report.Error(RowPlace(source, row.Line) + "key is empty  , " + f[0]);
      return false;
    }
    // Returning false ends the read, while returning true goes on to the next row; rows accepted
    // before a bad one stay stored.
    if (f[1].empty()) {
      _report.Error(RowPlace(source, row.Line) + "gameMode is empty  , " + f[1]);
      return false;
    }
    // Names are unique in the stored rows: a repeated name ends the read and the first row with it
    // stands.
    if (std::any_of(_dialogueGameOverData.begin(), _dialogueGameOverData.end(),
                    [&](const auto& d) { return d.Name == f[0]; })) {
      _report.Error(RowPlace(source, row.Line) + "Key is contain " + f[0]);
      return false;
    }
    _dialogueGameOverData.push_back({f[0], f[1], f[2]});
    return true;
  });
}

void TimelineDialogueGameOver::UpdateDialogueGameOverFromData() {
  // Neither error returns early: without timelines, each row is still reported as not found below.
  if (_timelines.empty()) _report.Error("TimelineAssets length is 0");
  if (_dialogueGameOverData.empty()) _report.Error("DialogueGameOverData.Count is 0");
  // Taken by value, so stripping tabs and line breaks from the reference leaves the stored row,
  // and what Data() gives, as read.
  for (auto data : _dialogueGameOverData) {
    auto timeline = FindTimeline(_timelines, data.Name);
    if (!timeline) {
      _report.Line(ToolColor::Red, "timelineAsset " + data.Name + " not found ");
      continue;
    }
    std::erase_if(data.StringReference, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
    UpdateDialogueGameOver(*timeline, data);
  }
}

void TimelineDialogueGameOver::UpdateDialogueGameOver(Engine::TimelineAsset& timeline,
                                                      const DialogueGameOverData& data) {
  for (std::size_t t : TracksOfKind(timeline, DialogControlAsset::Kind)) {
    if (timeline.Tracks()[t].Clips.empty()) {
      _report.Warning(fmt::format("'{}': dialog-control track '{}' holds no clip; skipped", timeline.Name(),
                                  timeline.Tracks()[t].Name));
      continue;
    }
    // The cast pointer shares the clip's own asset, so writing to its Data changes the clip in
    // place.
    auto asset = AssetAs<DialogControlAsset>(timeline.EditTrack(t).Clips.back());
    if (!asset) continue;
    // The match is exact and case-sensitive; with another mode the clip keeps its type and still
    // gets the new reference.
    if (data.Mode == "GameOver") asset->Data.DialogueType = DialogueType::GameOver;
    else if (data.Mode == "GameEnd") asset->Data.DialogueType = DialogueType::GameEnd;
    asset->Data.StringReference = data.StringReference;
    _report.Line(ToolColor::Green,
                 fmt::format("timeline {} , type {} , stringRef {} ", data.Name,
                             EnumInfo<DialogueType>::Members[std::size_t(asset->Data.DialogueType)].Name,
                             data.StringReference));
  }
}

}  // namespace Halfday
