/*
 * Matches videos to timelines by name and edits the timelines' clips in place; a mismatch is
 * reported and skipped, so the rest of the run goes on. Two paths run through the shared lists.
 * The url setup reads _videoFileDatas and _dataFolder, while lengths pass through
 * VideoClipInfoList: ProcessAllVideos fills it and SetVideoDurationFromVideoData reads it, so
 * measuring has to come first. Extraction goes the other way, from _timelineAssetsToExtract into
 * row lists and then into one text.
 */
#include "authoring/timeline/TimelineVideoTrack.h"

#include "authoring/timeline/TimelineEdits.h"
#include "core/keys/Enums.h"
#include "engine/video/VideoDecoder.h"
#include "story/playback/VideoPlayableAsset.h"
#include "story/tracks/DialogControlTrack.h"
#include "story/tracks/LocalizedControlTrack.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Halfday {

namespace {

// Brings both separator styles to one, since Segments splits on forward slashes only.
std::string Slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Keeps empty pieces: "/a/b/" gives "", "a", "b", "". The <= lets the loop run once more after a
// trailing slash, and RelativePath counts on that last empty piece.
std::vector<std::string> Segments(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= path.size()) {
    auto at = path.find('/', from);
    if (at == std::string::npos) at = path.size();
    parts.push_back(path.substr(from, at - from));
    from = at + 1;
  }
  return parts;
}

}  // namespace

// Drops the leading folders both paths share, climbs out of what is left of the base, then appends
// what is left of the target. With base "/game/data" and target "/game/video/a.mp4" two pieces
// match ("" and "game"), so the result is "../video/a.mp4". Pieces are compared as plain text: "."
// and ".." are not resolved and letter case counts.
std::string TimelineVideoTrack::RelativePath(const std::string& base, const std::string& target) {
  std::string folder = Slashes(base);
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  folder += '/';
  const auto from = Segments(folder);  // its last piece is empty: the folder itself
  const auto to = Segments(Slashes(target));
  // The + 1 tests hold back the last piece of both paths, so the target's own name is written even
  // when it equals a base folder: "/game/data" against itself gives "../data".
  std::size_t common = 0;
  while (common + 1 < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
  std::string relative;
  // One step out for each unmatched base folder; the empty last piece is not a folder and adds
  // none.
  for (std::size_t i = common; i + 1 < from.size(); ++i) relative += "../";
  for (std::size_t i = common; i < to.size(); ++i) relative += to[i] + (i + 1 < to.size() ? "/" : "");
  return relative;
}

// The pointer leads into the track's own clip list, so use it before clips are added or removed.
// Only the first video track is looked at, and EditTrack is called only once the count is known to
// be one.
Engine::TimelineClip* TimelineVideoTrack::SingleVideoClip(Engine::TimelineAsset& timeline) {
  auto track = FirstTrackOfKind(timeline, VideoPlayableAsset::Kind);
  if (!track) {
    _report.Line(ToolColor::Red, "Missing VideoTrack " + timeline.Name() + " ");
    return nullptr;
  }
  const auto count = timeline.Tracks()[*track].Clips.size();
  if (count == 0) {
    _report.Line(ToolColor::Red, "No Cliplist : " + timeline.Name() + " ");
    return nullptr;
  }
  if (count > 1) {
    _report.Line(ToolColor::Red, fmt::format("ClipList more than 1  ({}) : {} ", count, timeline.Name()));
    return nullptr;
  }
  return &timeline.EditTrack(*track).Clips.front();
}

void TimelineVideoTrack::SetupVideoTrackFromVideoFileData() {
  _report.Log("CheckPlayableFromVideoFileDatas");
  std::string missing;
  for (const auto& timeline : _timelines) {
    // Names must match exactly; when two entries share a name, the first one wins.
    auto data = std::find_if(_videoFileDatas.begin(), _videoFileDatas.end(),
                             [&](const auto& d) { return d.Name == timeline->Name(); });
    if (data == _videoFileDatas.end()) {
      _report.Line(ToolColor::Red, " not found in name " + timeline->Name() + " ");
      missing += timeline->Name() + "\n";
      continue;
    }
    _report.Line(ToolColor::Cyan, "timelineAsset.name " + timeline->Name() + " found Video at " + data->Path);
    SetPlayableVideoTrackFromVideoFileData(*timeline, *data);
  }
  // Repeats the names without a file as one block at the end, one per line; when none is missing
  // this is an empty plain line.
  _report.Line(missing.empty() ? ToolColor::Plain : ToolColor::Red, missing);
}

void TimelineVideoTrack::SetPlayableVideoTrackFromVideoFileData(Engine::TimelineAsset& timeline,
                                                                const VideoFilePathData& data) {
  auto* clip = SingleVideoClip(timeline);
  if (!clip) return;
  // SetupVideoTrackFromVideoFileData has already paired the names, so this holds back only a call
  // that pairs them differently.
  if (data.Name != timeline.Name()) {
    _report.Line(ToolColor::Red, "file path data not equal asset name " + data.Name + " : " + timeline.Name() + " ");
    return;
  }
  auto video = AssetAs<VideoPlayableAsset>(*clip);
  if (!video) return;
  const std::string relative = RelativePath(_dataFolder, data.Path);
  // The warning does not stop the setup: the climbing url is still stored below.
  if (relative.starts_with("../"))
    _report.Warning("'" + timeline.Name() + "': video url '" + relative +
                    "' climbs out of the data folder; clip playback refuses it");
  video->url = relative;
  video->videoMode = VideoMode::URL;
  video->mute = false;
  // Both loop flags have to be off for the clip to end and rest on its last frame;
  // SetOnHoldAtLastFrame in VideoTrackServices writes the same hold settings.
  video->loop = false;
  video->loopAtEnd = false;
  video->holdOnLastFrame = true;
  video->preloadTime = kTenthSecond;
  video->endHoldEpsilonSeconds = kTenthSecond;
}

// A timeline without exactly one video clip gets its red line from SingleVideoClip and keeps its
// old ratio.
void TimelineVideoTrack::SetupAspectRatioForVideoTracks(Engine::VideoAspectRatio mode) {
  for (const auto& timeline : _timelines)
    if (auto* clip = SingleVideoClip(*timeline))
      if (auto video = AssetAs<VideoPlayableAsset>(*clip)) video->aspectRatio = mode;
}

// Appends to VideoClipInfoList without clearing it, so a caller that measures again empties the
// list first. A file that fails is logged and adds no entry.
void TimelineVideoTrack::ProcessAllVideos() {
  _report.Log(fmt::format("Starting to process {} videos sequentially...", _videoFileDatas.size()));
  for (const auto& data : _videoFileDatas) {
    _report.Log("_videoPlayer.source Url");
    std::string error;
    auto decoder = Engine::VideoDecoder::Open(data.Path, error);
    if (decoder) {
      const auto& info = decoder->Info();
      // 45 frames at 30 per second give 1.5 seconds. An unknown rate gives 0 instead of a division
      // by zero, and the test below then rejects it.
      const double length = info.FrameRate > 0 ? double(info.FrameCount) / info.FrameRate : 0;
      if (info.FrameCount > 0 && std::isfinite(length) && length > 0) {
        // The entry is named after the file, not after data.Name: "videos/Intro.mp4" becomes
        // "Intro", the name the timeline is later looked up by.
        const std::string name = std::filesystem::path(data.Path).stem().string();
        VideoClipInfoList.push_back({name, length});
        _report.Log(fmt::format("  >> {} prepared. Duration: {:.2f}s", name, length));
        continue;
      }
      // Open succeeded here, so the reason is filled in for the error line both kinds of failure
      // share.
      error = "its frame count or frame rate is unknown";
    }
    _report.Error("  >> Failed to prepare video: " + data.Path + " (" + error + ")");
  }
}

// Writes each measured length into the clip's Duration and leaves its Start alone. The checks
// match those of SingleVideoClip, but the missing-track line names the file entry.
void TimelineVideoTrack::SetVideoDurationFromVideoData() {
  _report.Line(ToolColor::Green, fmt::format("SetVideoDurationFromVideoData count {}", VideoClipInfoList.size()));
  for (const auto& info : VideoClipInfoList) {
    auto timeline = FindTimeline(_timelines, info.FileName);
    if (!timeline) {
      _report.Line(ToolColor::Red, "not found timeline asset " + info.FileName + " ");
      continue;
    }
    auto track = FirstTrackOfKind(*timeline, VideoPlayableAsset::Kind);
    if (!track) {
      _report.Line(ToolColor::Red, "track is null " + info.FileName + " ");
      continue;
    }
    const auto count = timeline->Tracks()[*track].Clips.size();
    if (count != 1) {
      _report.Line(ToolColor::Red, fmt::format("track not equal 1 {} : {}", count, timeline->Name()));
      continue;
    }
    timeline->EditTrack(*track).Clips.front().Duration = info.DurationSeconds;
    _report.Line(ToolColor::Green, fmt::format("timelinename {} duration = {} ", timeline->Name(), info.DurationSeconds));
  }
}

// Takes clips from all tracks of the two kinds, in timeline, track and clip order, unlike the
// video methods, which use the first track only. Both lists are emptied first so a second run does
// not double the rows.
void TimelineVideoTrack::ExtractAllTrackData() {
  _dialogueTrackDataList.clear();
  _localizedTrackDataList.clear();
  if (_timelineAssetsToExtract.empty()) {
    _report.Warning("No Timeline Assets assigned for extraction!");
    return;
  }
  for (const auto& timeline : _timelineAssetsToExtract) {
    if (!timeline) continue;
    for (std::size_t t : TracksOfKind(*timeline, DialogControlAsset::Kind))
      for (const auto& clip : timeline->Tracks()[t].Clips)
        if (auto asset = AssetAs<DialogControlAsset>(clip))
          _dialogueTrackDataList.push_back(
              {timeline->Name(), clip.Start, clip.End(), clip.Duration,
               std::string(EnumInfo<DialogueType>::Members[std::size_t(asset->Data.DialogueType)].Name),
               asset->Data.StringReference});
    for (std::size_t t : TracksOfKind(*timeline, LocalizedControlAsset::Kind))
      for (const auto& clip : timeline->Tracks()[t].Clips)
        if (auto asset = AssetAs<LocalizedControlAsset>(clip))
          _localizedTrackDataList.push_back({timeline->Name(), clip.Start, clip.End(), clip.Duration, asset->Key});
  }
  // Has to follow the loop, because both formatters read the lists it fills.
  _csvOutput = "=== DIALOGUE TRACK DATA ===\n" + DialogueData() + "\n=== LOCALIZED TRACK DATA ===\n" + LocalizedData();
  _report.Line(ToolColor::Cyan, fmt::format("Extracted {} Dialogue clips and {} Localized clips",
                                            _dialogueTrackDataList.size(), _localizedTrackDataList.size()));
}

// Times are printed with three decimals, so a start of 1.5 becomes "1.500". Without rows the
// header line still stands.
std::string TimelineVideoTrack::DialogueData() const {
  std::string text = "TimelineName\tClipStart\tClipEnd\tClipDuration\tDialogueType\tStringReference\n";
  for (const auto& d : _dialogueTrackDataList)
    text += fmt::format("{}\t{:.3f}\t{:.3f}\t{:.3f}\t{}\t{}\n", d.TimelineName, d.ClipStart, d.ClipEnd, d.ClipDuration,
                        d.DialogueType, d.StringReference);
  return text;
}

std::string TimelineVideoTrack::LocalizedData() const {
  std::string text = "TimelineName\tClipStart\tClipEnd\tClipDuration\tLocalizedKey\n";
  for (const auto& d : _localizedTrackDataList)
    text += fmt::format("{}\t{:.3f}\t{:.3f}\t{:.3f}\t{}\n", d.TimelineName, d.ClipStart, d.ClipEnd, d.ClipDuration,
                        d.LocalizedKey);
  return text;
}

}  // namespace Halfday
