/*
 * Turns subtitle rows of a CSV into clips on a timeline's localized control track. ReadCSV groups
 * the usable rows by timeline name; a mapping call then deletes the old localized clips and adds
 * one clip per row. Two mappings share these steps: MapCSVDataToPlayableAssets works through
 * playableAssets and counts the outcome, while MapTimelineAssetWithTimelineData works through the
 * CSV names and looks them up in _timelineTools. ReadCSV has to come before either.
 */
#include "authoring/timeline/TimelineLocalizeMapping.h"

#include "authoring/common/CsvText.h"
#include "authoring/timeline/PlainCsvRows.h"
#include "authoring/timeline/TimelineEdits.h"
#include "story/tracks/LocalizedControlTrack.h"

#include <fmt/format.h>

#include <algorithm>

namespace Halfday {

namespace {

// Used just to name a new track; lookups go by the track's kind, so a renamed track is still
// found.
constexpr std::string_view kLocalizedTrackName = "Localized Control Track";

// Why a sheet line cannot be used, or empty when it can.
std::string Refusal(const std::vector<std::string>& fields, std::optional<float>& start, std::optional<float>& duration) {
  // Has to come first: the checks below index up to field 8. The caller may dereference start and
  // duration only after an empty result, which means both were parsed.
  if (fields.size() < 9) return fmt::format("{} field(s), 9 needed", fields.size());
  if (Csv::Trim(fields[0]).empty()) return "no key";
  if (Csv::Trim(fields[5]).empty()) return "no timeline name";
  start = Csv::ParseFloat(fields[6]);
  duration = Csv::ParseFloat(fields[8]);
  if (!start) return fmt::format("start '{}' is no number", Csv::Trim(fields[6]));
  if (!duration) return fmt::format("duration '{}' is no number", Csv::Trim(fields[8]));
  // Zero is accepted for both values.
  if (*start < 0 || *duration < 0) return "a negative start or duration";
  return {};
}

}  // namespace

// The pointer leads into _timelineDatas, so it is good only until the next ReadCSV clears that
// list.
const std::vector<DialogueTimelineData>* TimelineLocalizeMapping::Find(std::string_view name) const {
  for (const auto& [clip, datas] : _timelineDatas)
    if (clip == name) return &datas;
  return nullptr;
}

void TimelineLocalizeMapping::ReadCSV(std::string_view text, std::string_view source) {
  _timelineDatas.clear();
  // The text is cut at line breaks before quotes are looked at, so a quoted field cannot span two
  // lines.
  const auto lines = Csv::SplitAt(text, '\n');
  // Starts at 1 to pass over the heading line; i + 1 in the warning is the line number counted
  // from 1.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto line = Csv::Trim(lines[i]);
    if (line.empty()) continue;
    const auto fields = Csv::SplitQuotedLine(line);
    std::optional<float> start, duration;
    if (auto why = Refusal(fields, start, duration); !why.empty()) {
      _report.Warning(RowPlace(source, i + 1) + "subtitle line dropped: " + why);
      continue;
    }
    DialogueTimelineData data{std::string(Csv::Trim(fields[5])), std::string(Csv::Trim(fields[0])), *start, *duration,
                              std::string(Csv::Trim(fields[2]))};
    // The lookup and the new entry both read data.ClipName, so data is moved into the list only
    // after them.
    auto it = std::find_if(_timelineDatas.begin(), _timelineDatas.end(),
                           [&](const auto& entry) { return entry.first == data.ClipName; });
    if (it == _timelineDatas.end()) it = _timelineDatas.insert(it, {data.ClipName, {}});
    it->second.push_back(std::move(data));
  }
  _report.Line(ToolColor::Cyan, fmt::format("CSV Read Complete: {} timeline entries loaded", _timelineDatas.size()));
}

bool TimelineLocalizeMapping::AddLocalizedControlTrackToTimeline(Engine::TimelineAsset& timeline) {
  // Keeps a timeline at one such track when the call is repeated; false here means nothing was
  // added.
  if (FirstTrackOfKind(timeline, LocalizedControlAsset::Kind)) return false;
  timeline.AddTrack(std::string(LocalizedControlAsset::Kind), std::string(kLocalizedTrackName));
  return true;
}

void TimelineLocalizeMapping::AddLocalizedControlTrackToAssets() {
  if (playableAssets.empty()) {
    _report.Warning("No PlayableAssets in the list!");
    return;
  }
  std::size_t success = 0, failed = 0;
  for (const auto& timeline : playableAssets) {
    // Failed also counts null entries and timelines that already had the track.
    if (timeline && AddLocalizedControlTrackToTimeline(*timeline)) ++success;
    else ++failed;
  }
  _report.Line(ToolColor::Cyan, fmt::format("Added LocalizedControlTrack - Success: {}, Failed: {}", success, failed));
}

void TimelineLocalizeMapping::MapCSVDataToPlayableAssets() {
  if (playableAssets.empty()) {
    _report.Warning("No PlayableAssets in the list!");
    return;
  }
  if (_timelineDatas.empty()) {
    _report.Warning("No CSV data loaded! Please read CSV first.");
    return;
  }
  std::size_t mapped = 0, skipped = 0;
  for (const auto& timeline : playableAssets) {
    // Null entries count neither as mapped nor as skipped.
    if (!timeline) continue;
    const auto* datas = Find(timeline->Name());
    if (!datas) {
      ++skipped;
      _report.Warning("No CSV data found for: " + timeline->Name());
      continue;
    }
    // Checked before the old clips go, so a timeline that cannot take new ones keeps its own.
    if (!FirstTrackOfKind(*timeline, LocalizedControlAsset::Kind)) {
      ++skipped;
      _report.Warning("No LocalizedControlTrack found in Timeline: " + timeline->Name() + "; its clips are kept");
      _report.MarkProblem();
      continue;
    }
    // UpdateTimeline only adds, so without this a second mapping would leave each subtitle twice.
    DeleteClipAsset(*timeline);
    UpdateTimeline(*timeline, *datas);
    ++mapped;
    _report.Line(ToolColor::Green, "✓ Mapped data to: " + timeline->Name());
  }
  _report.Line(ToolColor::Cyan, fmt::format("Mapping Complete - Mapped: {}, Skipped: {}", mapped, skipped));
}

void TimelineLocalizeMapping::ClearLocalizedTracksFromAssets() {
  if (playableAssets.empty()) {
    _report.Warning("No PlayableAssets in the list!");
    return;
  }
  for (const auto& timeline : playableAssets)
    if (timeline) DeleteClipAsset(*timeline);
  _report.Line(ToolColor::Yellow, fmt::format("Cleared LocalizedControlTrack clips from {} assets", playableAssets.size()));
}

// Clears the localized clips of all timelines in _timelineTools first, including those the CSV
// does not name. MapCSVDataToPlayableAssets differs: it clears a timeline only once it has rows
// and a track for it.
void TimelineLocalizeMapping::MapTimelineAssetWithTimelineData() {
  DeleteAllClipAssets();
  for (const auto& [name, datas] : _timelineDatas) {
    _report.Line(ToolColor::Yellow, "find Key " + name + " ");
    auto timeline = FindTimeline(_timelineTools, name);
    if (!timeline) continue;
    _report.Line(ToolColor::Cyan, "find Key " + name + " in TimelineAsset " + timeline->Name() + " ");
    UpdateTimeline(*timeline, datas);
  }
}

void TimelineLocalizeMapping::DeleteAllClipAssets() {
  for (const auto& timeline : _timelineTools)
    if (timeline) DeleteClipAsset(*timeline);
}

// Logs the clips in a pass of its own and removes them afterwards, so the list is not changed
// while it is being walked. Covers localized clips on any track, while UpdateTimeline fills just
// the first localized track.
void TimelineLocalizeMapping::DeleteClipAsset(Engine::TimelineAsset& timeline) {
  for (const auto& track : timeline.Tracks()) {
    for (const auto& clip : track.Clips) {
      auto asset = AssetAs<LocalizedControlAsset>(clip);
      if (!asset) continue;
      _report.Log("clip " + clip.DisplayName);
      _report.Log(asset->Key);
      _report.Log(fmt::format("{}", clip.Start));
      _report.Log("--------------------------");
    }
  }
  RemoveClipsOf<LocalizedControlAsset>(timeline);
}

void TimelineLocalizeMapping::UpdateTimeline(Engine::TimelineAsset& timeline,
                                             const std::vector<DialogueTimelineData>& datas) {
  // Looked up again here because MapTimelineAssetWithTimelineData does not check for the track
  // beforehand.
  auto track = FirstTrackOfKind(timeline, LocalizedControlAsset::Kind);
  if (!track) {
    _report.Warning("No LocalizedControlTrack found in Timeline: " + timeline.Name());
    return;
  }
  _report.Log("Mapping to track: " + timeline.Tracks()[*track].Name);
  for (const auto& data : datas) {
    auto asset = std::make_shared<LocalizedControlAsset>();
    asset->Key = data.Key;
    // The asset carries the key, while the message from the sheet serves only as the clip's label
    // in the timeline.
    timeline.AddClip(*track, data.Start, data.Duration, asset).DisplayName = data.Message;
    _report.Log("Set 'localizedKey' to: " + data.Key + " messageKey " + data.Message);
  }
}

}  // namespace Halfday
