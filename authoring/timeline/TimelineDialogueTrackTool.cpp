/*
 * Moves existing dialog-control clips and sets the mixer group of video clips; it creates no
 * clips. ReadCSV groups choice starts by timeline name, and UpdateDialogTrackFromData then
 * stretches the last dialog-control clip from that start to the video's end.
 * UpdateDialogueTrackWithContinue needs no times from the CSV: it goes through all timelines and
 * picks clips by their dialogue type. In both, the last clip is the last one in the track's Clips
 * order.
 */
#include "authoring/timeline/TimelineDialogueTrackTool.h"

#include "authoring/common/CsvText.h"
#include "authoring/timeline/PlainCsvRows.h"
#include "authoring/timeline/TimelineEdits.h"
#include "authoring/timeline/VideoTrackServices.h"
#include "core/keys/Enums.h"
#include "story/playback/VideoPlayableAsset.h"
#include "story/tracks/DialogControlTrack.h"

#include <fmt/format.h>

#include <algorithm>

namespace Halfday {

namespace {

// Indexes Members by the enum's value, so it relies on the members being listed in value order
// from 0.
std::string_view TypeName(DialogueType type) { return EnumInfo<DialogueType>::Members[std::size_t(type)].Name; }

}  // namespace

void TimelineDialogueTrackTool::ReadCSV(std::string_view text, std::string_view source) {
  _dialogueActionDatas.clear();
  ReadPlainCsvRows(text, source, 2, _report, [&](const PlainCsvRow& row) {
    const std::string& name = row.Fields[0];
    auto time = Csv::ParseFloat(row.Fields[1]);
    // Returning true skips just this line and lets the read go on. The time is checked before the
    // name, so a line lacking both is still reported.
    if (!time) {
      _report.Error(fmt::format("{}choice time '{}' is no number; line skipped", RowPlace(source, row.Line),
                                Csv::Trim(row.Fields[1])));
      return true;
    }
    // A line with a good time but no name is dropped without a message.
    if (name.empty()) return true;
    // A choice time of 12.5 gives a start of 11.5; a time of 0.4 would give -0.6 and is raised to
    // 0.
    float start = *time - 1.0f;
    if (start < 0) {
      _report.Warning(fmt::format("{}choice time {} is under 1 s; the choice starts at 0", RowPlace(source, row.Line),
                                  *time));
      start = 0;
    }
    // Starts of one name collect under one entry in file order; names keep the order of their
    // first row.
    auto it = std::find_if(_dialogueActionDatas.begin(), _dialogueActionDatas.end(),
                           [&](const auto& entry) { return entry.first == name; });
    if (it == _dialogueActionDatas.end()) it = _dialogueActionDatas.insert(it, {name, {}});
    it->second.push_back({name, start});
    return true;
  });
}

void TimelineDialogueTrackTool::UpdateDialogTrackFromData() {
  if (_timelines.empty()) _report.Error("TimelineAssets length is 0");
  if (_dialogueActionDatas.empty()) _report.Error("DialogueActionDatas.Count is 0");
  for (const auto& [name, datas] : _dialogueActionDatas) {
    // Several starts under one name all place the same last clip, one after another, so the last
    // start that fits is the one that remains.
    for (const auto& data : datas) {
      auto timeline = FindTimeline(_timelines, data.ClipName);
      if (!timeline) {
        _report.Line(ToolColor::Red, "timelineAsset " + data.ClipName + " not found ");
        continue;
      }
      _report.Line(ToolColor::Green, "timelineAsset " + timeline->Name() + " ");
      UpdateDialogueTrack(*timeline, data);
    }
  }
}

void TimelineDialogueTrackTool::UpdateDialogueTrack(Engine::TimelineAsset& timeline, const DialogueActionData& data) {
  _report.Line(ToolColor::YellowGreen, "timelineAsset " + timeline.Name() + " ");
  for (std::size_t t : TracksOfKind(timeline, DialogControlAsset::Kind)) {
    if (timeline.Tracks()[t].Clips.empty()) {
      _report.Warning(fmt::format("'{}': dialog-control track '{}' holds no clip; skipped", timeline.Name(),
                                  timeline.Tracks()[t].Name));
      continue;
    }
    const double start = data.TimeStart;
    // The clip must end with the video: a 20 s video and a start of 11.5 give a duration of 8.5.
    const double duration = VideoTrackServices::GetDuration(timeline, _report) - start;
    // No video, or a choice at or past its end, would give the clip no length or a negative one.
    if (!(duration > 0)) {
      _report.Error(fmt::format("'{}': a choice at {} s leaves no time before the video's end ({} s); clip left as it was",
                                timeline.Name(), start, duration + start));
      continue;
    }
    // Reached only once the choice is known to fit, so a refused choice skips both this call and
    // the clip's new times.
    VideoTrackServices::SetOnHoldAtLastFrame(timeline, _report);
    auto& clip = timeline.EditTrack(t).Clips.back();
    clip.Start = start;
    clip.Duration = duration;
    _report.Line(ToolColor::White, fmt::format("data {} : {} duration : {}", data.ClipName, data.TimeStart, duration));
  }
}

void TimelineDialogueTrackTool::UpdateDialogueTrackWithContinue() {
  if (_timelines.empty()) _report.Error("TimelineAssets length is 0");
  if (_dialogueActionDatas.empty()) _report.Error("DialogueActionDatas.Count is 0");
  for (const auto& timeline : _timelines) {
    for (std::size_t t : TracksOfKind(*timeline, DialogControlAsset::Kind)) {
      const auto& clips = timeline->Tracks()[t].Clips;
      _report.Log(fmt::format(" timelineasset {} track get clip count {} ", timeline->Name(), clips.size()));
      if (clips.empty()) {
        _report.Warning(fmt::format("'{}': dialog-control track '{}' holds no clip; skipped", timeline->Name(),
                                    timeline->Tracks()[t].Name));
        continue;
      }
      auto asset = AssetAs<DialogControlAsset>(clips.back());
      if (!asset) continue;
      const auto type = asset->Data.DialogueType;
      _report.Log(fmt::format("asset.Behaviour.GameDialogData.DialogueType {}", TypeName(type)));
      // Other dialogue types are left alone; a choice clip placed by UpdateDialogTrackFromData
      // keeps its place unless it has one of these two types.
      if (type != DialogueType::Continue && type != DialogueType::ContinueAndEnd) continue;
      // The timeline's length with this clip moved to 0..0.1 s: the end of every other clip, or
      // the moved clip's own end.
      double duration = kTenthSecond;
      // The clip to be moved is told apart by its address and left out. If the other clips end at
      // 20 s and this one runs from 25 to 30, the length is 20 and it moves to 19.9..20; counting
      // its old end would hold it at 30. Clips of all tracks count, not just dialog-control ones.
      for (const auto& track : timeline->Tracks())
        for (const auto& clip : track.Clips)
          if (&clip != &clips.back()) duration = std::max(duration, clip.End());
      auto& clip = timeline->EditTrack(t).Clips.back();
      clip.Start = duration - kTenthSecond;
      clip.Duration = kTenthSecond;
      _report.Log(fmt::format("timelineasset {} duration : {}", timeline->Name(), duration));
    }
  }
}

void TimelineDialogueTrackTool::UpdateAudioMixerGroupToVideoTrack() {
  if (_timelines.empty()) _report.Error("TimelineAssets length is 0");
  for (const auto& timeline : _timelines) {
    for (std::size_t t : TracksOfKind(*timeline, VideoPlayableAsset::Kind)) {
      for (auto& clip : timeline->EditTrack(t).Clips) {
        auto video = AssetAs<VideoPlayableAsset>(clip);
        if (!video) continue;
        // An empty group name is stored as a JSON null, not as an empty string, which clears a
        // group set earlier.
        video->audioMixerGroup.DefaultData =
            _videoAudioMixerGroup.empty() ? nlohmann::json() : nlohmann::json(_videoAudioMixerGroup);
      }
    }
  }
}

}  // namespace Halfday
