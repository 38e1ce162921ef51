/*
 * Adds, fills, mutes, checks and removes the audio tracks of a batch of timelines, driven by a
 * list of channels that each pair a track name with a file suffix. The batch operations begin with
 * ValidateSetup, visit the timelines that ShouldProcessTimeline admits and end with a report.
 * Mapping loads audio lengths into _audioClipCache, places clips against the video's span and
 * shifts whole timelines afterwards. Tracks have to be added before mapping, which passes over a
 * channel without one. Edits stay in the timeline objects; nothing here writes them to disk.
 */
#include "authoring/timeline/TimelineAudioTrack.h"

#include "authoring/timeline/TimelineEdits.h"
#include "engine/audio/AudioClip.h"
#include "engine/files/FileSystem.h"
#include "engine/timeline/AudioTrack.h"
#include "story/playback/VideoPlayableAsset.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace Halfday {

namespace {

// The kind comes from the asset class, so the tracks created here and the tracks searched for here
// agree.
constexpr std::string_view kAudio = Engine::AudioClipAsset::Kind;

// The cast is needed because tolower is undefined for negative char values.
std::string Lower(std::string text) {
  for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Both lists are required even by operations that do not read the channels, such as
// NormalizeTimelineStart.
bool TimelineAudioTrack::ValidateSetup() {
  if (_timelines.empty()) {
    _report.Error("No Timeline assets selected! Please assign Timeline assets in TimelineTools.");
    return false;
  }
  if (_audioChannels.empty()) {
    _report.Error("No audio channels configured!");
    return false;
  }
  return true;
}

// Refuses a null timeline, then a name with an excluded suffix, then, unless _includeChatTimelines
// is set, a name with CHAT in capitals anywhere in it. The suffix case prints a line on each call,
// so an operation that walks the list more than once repeats it.
bool TimelineAudioTrack::ShouldProcessTimeline(const Engine::TimelineAsset* timeline) {
  if (!timeline) return false;
  const std::string& name = timeline->Name();
  for (const auto& suffix : _excludeSuffixes) {
    // An empty suffix has to be ignored: ends_with is true for it and would exclude the whole
    // batch.
    if (!suffix.empty() && name.ends_with(suffix)) {
      _report.Line(ToolColor::Gray, "⊘ Skipping '" + name + "' (excluded by suffix: " + suffix + ")");
      return false;
    }
  }
  return _includeChatTimelines || name.find("CHAT") == std::string::npos;
}

void TimelineAudioTrack::AddAudioTracksToTimelines() {
  if (!ValidateSetup()) return;
  int success = 0, skipped = 0;
  std::vector<std::string> issues;
  for (const auto& timeline : _timelines) {
    if (!ShouldProcessTimeline(timeline.get())) {
      ++skipped;
      continue;
    }
    try {
      const int added = AddAudioTracksToTimeline(*timeline);
      if (added > 0) {
        ++success;
        _report.Line(ToolColor::Green, fmt::format("✓ Added {} audio track(s) to '{}'", added, timeline->Name()));
      } else {
        // Nothing added means the channels already had their tracks, so a repeated run counts as
        // skipped and not as an issue.
        ++skipped;
      }
    } catch (const std::exception& e) {
      // A failure stays with its timeline: the loop goes on, and tracks added before the exception
      // remain.
      issues.push_back(timeline->Name());
      _report.Error("Failed to add audio tracks to '" + timeline->Name() + "': " + e.what());
    }
  }
  ShowSummary("Add Audio Tracks", success, skipped, int(issues.size()), issues);
}

int TimelineAudioTrack::AddAudioTracksToTimeline(Engine::TimelineAsset& timeline) {
  int added = 0;
  for (const auto& channel : _audioChannels) {
    const auto* existing = timeline.FindTrack(channel.TrackName);
    if (existing && existing->Kind == kAudio) {
      _report.Line(ToolColor::Yellow,
                   "  ⚠️ Track '" + channel.TrackName + "' already exists in '" + timeline.Name() + "', skipping");
      continue;
    }
    timeline.AddTrack(std::string(kAudio), channel.TrackName);
    ++added;
  }
  return added;
}

// Uses the first video track that has clips, from its first clip's start to its last clip's end,
// and so relies on clips being in time order. Clips at 2 to 5 s and 5 to 9 s give 2 and 9. Further
// video tracks do not widen the span; without any video clip both outputs are 0.
bool TimelineAudioTrack::GetVideoClipInfo(const Engine::TimelineAsset& timeline, double& videoStart,
                                          double& videoEnd) const {
  videoStart = videoEnd = 0;
  for (std::size_t t : TracksOfKind(timeline, VideoPlayableAsset::Kind)) {
    const auto& clips = timeline.Tracks()[t].Clips;
    if (clips.empty()) continue;
    videoStart = clips.front().Start;
    videoEnd = clips.back().End();
    return true;
  }
  return false;
}

// Rebuilds the table of clip names and lengths from the audio folder and its subfolders. Clearing
// first drops files of an earlier load; with no folder set, or one that cannot be listed, the
// table stays empty and lookups find nothing.
void TimelineAudioTrack::LoadAudioClipCache() {
  _audioClipCache.clear();
  if (_audioBasePath.empty()) return;
  std::vector<Engine::Files::DirectoryEntry> entries;
  std::string why;
  if (!Engine::Files::ListDirectory(_audioBasePath, entries, {.Recursive = true}, &why)) {
    _report.Error("audio folder: " + why);
    return;
  }
  for (const auto& entry : entries) {
    if (!entry.IsFile) continue;
    // Only the file's extension is lowered, so entries of _audioExtensions have to be lower case
    // and include the dot, as in ".wav".
    const std::string extension = Lower(entry.Path.extension().string());
    if (std::find(_audioExtensions.begin(), _audioExtensions.end(), extension) == _audioExtensions.end()) continue;
    const std::string name = entry.Path.stem().string();
    // Names leave out folder and extension, so of two files sharing a stem the first one listed
    // wins. A file that failed to load has not taken the name, and a later one can still fill it.
    if (_audioClipCache.contains(name)) continue;
    std::string error;
    auto clip = Engine::AudioClip::Load(entry.Path, name, {Engine::AudioClipLoadMode::Stream}, &error);
    // A file whose header gives no length is decoded whole to learn it.
    if (clip && !(clip->Length() > 0))
      clip = Engine::AudioClip::Load(entry.Path, name, {Engine::AudioClipLoadMode::DecodeWhole}, &error);
    // Covers a failed load and also a NaN or infinite length, which would spread into clip starts
    // and durations.
    if (!clip || !std::isfinite(clip->Length())) {
      _report.Warning("audio file " + entry.Path.string() + " left out (counts as missing): " + error);
      continue;
    }
    _audioClipCache.emplace(name, CachedAudioClip{entry.Path, clip->Length()});
  }
}

// The result points into the cache and holds until LoadAudioClipCache runs again. A refused name
// gives null just like an unknown one, so callers treat it as missing.
const CachedAudioClip* TimelineAudioTrack::FindAudioClip(const std::string& name) {
  if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
    _report.Warning("audio name '" + name + "' holds a path separator or \"..\"; refused");
    return nullptr;
  }
  auto it = _audioClipCache.find(name);
  return it == _audioClipCache.end() ? nullptr : &it->second;
}

// Places one clip per channel and returns how many were placed. The audio is found by timeline
// name plus channel suffix: timeline Intro with suffix _BGM needs Intro_BGM. A channel without a
// track or without audio is passed over, and clips already on its track stay.
int TimelineAudioTrack::MapAudioFilesToTimeline(Engine::TimelineAsset& timeline) {
  double videoStart = 0, videoEnd = 0;
  if (!GetVideoClipInfo(timeline, videoStart, videoEnd)) {
    _report.Line(ToolColor::Yellow, "  ⚠️ No video track found in '" + timeline.Name() + "'");
    return 0;
  }
  const double V = videoEnd - videoStart;
  int laid = 0;
  for (const auto& channel : _audioChannels) {
    std::optional<std::size_t> track;
    for (std::size_t t : TracksOfKind(timeline, kAudio))
      if (timeline.Tracks()[t].Name == channel.TrackName) {
        track = t;
        break;
      }
    if (!track) continue;
    const std::string clipName = timeline.Name() + channel.Suffix;
    const auto* audio = FindAudioClip(clipName);
    if (!audio) {
      _report.Line(ToolColor::Yellow,
                   "  ⚠️ Audio clip '" + clipName + "' not found for '" + timeline.Name() + "'");
      continue;
    }
    // Take video from 2 to 12 s, so V is 10. Audio of 14 s starts at 2 in both modes: AlignStart
    // plays its first 10 s, AlignEnd skips 4 s and plays its last 10. Audio of 6 s runs from 2 to
    // 8 under AlignStart and from 6 to 12 under AlignEnd. Equal lengths give the same placement in
    // both modes and print nothing.
    const double A = audio->Length;
    double start = videoStart, clipIn = 0, duration = A;
    if (_audioAlignmentMode == AudioAlignmentMode::AlignStart) {
      if (A > V) {
        duration = V;
        _report.Line(ToolColor::Cyan, fmt::format("  ✂️ [AlignStart] Trimmed '{}' END by {:.2f}s (Audio: {:.2f}s > Video: {:.2f}s)",
                                                  clipName, A - V, A, V));
      } else if (A < V) {
        _report.Line(ToolColor::Cyan,
                     fmt::format("  📍 [AlignStart] '{}' ends {:.2f}s before video ends (Audio: {:.2f}s < Video: {:.2f}s)",
                                 clipName, V - A, A, V));
      }
    } else if (A > V) {
      clipIn = A - V;
      duration = V;
      _report.Line(ToolColor::Cyan, fmt::format("  ✂️ [AlignEnd] Trimmed '{}' FRONT by {:.2f}s (Audio: {:.2f}s > Video: {:.2f}s)",
                                                clipName, A - V, A, V));
    } else {
      start = videoEnd - A;
      if (A < V)
        _report.Line(ToolColor::Cyan,
                     fmt::format("  📍 [AlignEnd] '{}' starts at {:.2f}s to align END with video (Audio: {:.2f}s < Video: {:.2f}s)",
                                 clipName, start, A, V));
    }
    // A negative offset is left for OffsetNonAudioTracks, which delays the other tracks instead of
    // moving audio earlier. The track is then emptied, so that mapping again replaces its clips
    // and does not stack them.
    if (_defaultClipStartOffset >= 0) start += _defaultClipStartOffset;
    while (!timeline.Tracks()[*track].Clips.empty()) timeline.RemoveClip(*track, timeline.Tracks()[*track].Clips.size() - 1);
    auto asset = std::make_shared<Engine::AudioClipAsset>();
    asset->Clip = clipName;
    auto& clip = timeline.AddClip(*track, start, duration, asset);
    clip.ClipIn = clipIn;
    clip.DisplayName = clipName;
    ++laid;
  }
  return laid;
}

// Places the audio in the whole batch first and shifts afterwards. Placement reads the video's
// start, so delaying the video beforehand would carry the audio along and cancel a negative
// offset. Moving to zero comes last because both earlier steps can change the earliest start.
void TimelineAudioTrack::MapAudioFilesToTracks() {
  if (!ValidateSetup()) return;
  LoadAudioClipCache();
  _report.Line(ToolColor::Magenta, std::string("📐 Using alignment mode: ") +
                                       (_audioAlignmentMode == AudioAlignmentMode::AlignStart ? "Align Start (Trim End)"
                                                                                               : "Align End (Trim Front)"));
  int success = 0, skipped = 0;
  std::vector<std::string> issues;
  for (const auto& timeline : _timelines) {
    if (!ShouldProcessTimeline(timeline.get())) {
      ++skipped;
      continue;
    }
    const int laid = MapAudioFilesToTimeline(*timeline);
    // One placed clip makes the timeline a success, even if other channels found no audio.
    if (laid == 0) {
      issues.push_back(timeline->Name());
    } else {
      ++success;
      _report.Line(ToolColor::Green, fmt::format("✓ Mapped {} audio clip(s) for '{}'", laid, timeline->Name()));
    }
  }
  // Take offset -0.5, AlignStart and video at 0: audio lands at 0 and video moves to 0.5. On a
  // second run audio lands at 0.5, video moves to 1, and the final shift brings them back to 0 and
  // 0.5, so the offset does not build up.
  if (_defaultClipStartOffset < 0) {
    const int moved = OffsetNonAudioTracks();
    if (moved > 0)
      _report.Line(ToolColor::Cyan, fmt::format("⏩ Offset {} non-audio clip(s) by {:.2f}s", moved, -_defaultClipStartOffset));
  }
  for (const auto& timeline : _timelines)
    if (ShouldProcessTimeline(timeline.get())) NormalizeTimelineStartPosition(*timeline);
  ShowSummary("Map Audio Files", success, skipped, int(issues.size()), issues);
}

// Meant for a negative offset: negating -0.5 delays a clip from 3 to 3.5, whereas a positive value
// would pull clips earlier. Returns the number of clips moved.
int TimelineAudioTrack::OffsetNonAudioTracks() {
  int moved = 0;
  for (const auto& timeline : _timelines) {
    if (!ShouldProcessTimeline(timeline.get())) continue;
    for (std::size_t t = 0; t < timeline->Tracks().size(); ++t) {
      if (timeline->Tracks()[t].Kind == kAudio || timeline->Tracks()[t].Clips.empty()) continue;
      for (auto& clip : timeline->EditTrack(t).Clips) {
        clip.Start += -_defaultClipStartOffset;
        ++moved;
      }
    }
  }
  return moved;
}

// Shifts the clips of all tracks by the same amount, so their spacing holds: starts of 2, 3.5 and
// 9 become 0, 1.5 and 7. A timeline without clips leaves the minimum infinite and returns 0, as
// does one that starts at or before 0.
int TimelineAudioTrack::NormalizeTimelineStartPosition(Engine::TimelineAsset& timeline) {
  double earliest = std::numeric_limits<double>::infinity();
  for (const auto& track : timeline.Tracks())
    for (const auto& clip : track.Clips) earliest = std::min(earliest, clip.Start);
  if (!std::isfinite(earliest) || earliest <= 0) return 0;
  int moved = 0;
  for (std::size_t t = 0; t < timeline.Tracks().size(); ++t) {
    if (timeline.Tracks()[t].Clips.empty()) continue;
    for (auto& clip : timeline.EditTrack(t).Clips) {
      clip.Start -= earliest;
      ++moved;
    }
  }
  _report.Line(ToolColor::Cyan, fmt::format("  ⏪ '{}': Shifted {} clip(s) back by {:.2f}s", timeline.Name(), moved, earliest));
  return moved;
}

void TimelineAudioTrack::NormalizeTimelineStart() {
  if (!ValidateSetup()) return;
  int timelinesMoved = 0, clipsMoved = 0;
  for (const auto& timeline : _timelines) {
    if (!ShouldProcessTimeline(timeline.get())) continue;
    const int moved = NormalizeTimelineStartPosition(*timeline);
    if (moved > 0) ++timelinesMoved, clipsMoved += moved;
  }
  if (timelinesMoved == 0) _report.Line(ToolColor::Green, "✓ All timelines already start at position 0");
  else
    _report.Line(ToolColor::Cyan, fmt::format("⏪ Normalized {} timeline(s), shifted {} clip(s) to start at 0",
                                              timelinesMoved, clipsMoved));
}

// Takes out audio tracks whatever their names, including those that no channel lists.
void TimelineAudioTrack::RemoveAllAudioTracks() {
  if (!ValidateSetup()) return;
  int removed = 0;
  for (const auto& timeline : _timelines) {
    if (!ShouldProcessTimeline(timeline.get())) continue;
    // Runs from the last track down because a removal shifts the indexes after it; testing before
    // the decrement keeps the unsigned index from wrapping below 0.
    for (std::size_t t = timeline->Tracks().size(); t-- > 0;)
      if (timeline->Tracks()[t].Kind == kAudio && timeline->RemoveTrack(t)) ++removed;
  }
  _report.Line(ToolColor::Yellow,
               fmt::format("🗑️ Removed {} audio track(s) from {} timeline(s)", removed, _timelines.size()));
}

// Changes no timeline. A clip is missing when its asset is not an audio one or names no clip and,
// if an audio folder is set, when the freshly loaded cache lacks it. An audio track without clips
// passes.
void TimelineAudioTrack::ValidateAudioTracks() {
  if (!ValidateSetup()) return;
  const bool checkFiles = !_audioBasePath.empty();
  if (checkFiles) LoadAudioClipCache();
  int processed = 0, withIssues = 0;
  std::vector<std::string> entries;
  for (const auto& timeline : _timelines) {
    if (!ShouldProcessTimeline(timeline.get())) continue;
    ++processed;
    bool issue = false;
    for (std::size_t t : TracksOfKind(*timeline, kAudio)) {
      for (const auto& clip : timeline->Tracks()[t].Clips) {
        auto audio = AssetAs<Engine::AudioClipAsset>(clip);
        const bool missing = !audio || audio->Clip.empty() || (checkFiles && !FindAudioClip(audio->Clip));
        if (missing) {
          entries.push_back(timeline->Name() + " - " + timeline->Tracks()[t].Name);
          issue = true;
          // One bad clip is enough to list the track, so its remaining clips are not checked; the
          // next track still is.
          break;
        }
      }
    }
    if (issue) ++withIssues;
  }
  if (withIssues == 0) {
    _report.Line(ToolColor::Green, fmt::format("✓ All {} timeline(s) have valid audio track configuration", processed));
    return;
  }
  _report.MarkProblem();
  _report.Line(ToolColor::Yellow, fmt::format("⚠️ Found {} timeline(s) with missing audio clips:", withIssues));
  for (const auto& entry : entries) _report.Warning("  - " + entry);
}

// Leaves one sound source on: AudioTracks mode mutes the video and opens the audio tracks, and the
// other mode does the reverse. For video the flag sits on each clip's asset, for audio on the
// track.
void TimelineAudioTrack::ApplyAudioModeToTimeline(Engine::TimelineAsset& timeline, AudioPlaybackMode mode) {
  const bool audioTracks = mode == AudioPlaybackMode::AudioTracks;
  for (std::size_t t : TracksOfKind(timeline, VideoPlayableAsset::Kind))
    for (auto& clip : timeline.EditTrack(t).Clips)
      if (auto video = AssetAs<VideoPlayableAsset>(clip)) video->mute = audioTracks;
  for (std::size_t t : TracksOfKind(timeline, kAudio)) timeline.EditTrack(t).Muted = !audioTracks;
  _report.Line(ToolColor::Cyan, "  ✓ '" + timeline.Name() + "': Video=" + (audioTracks ? "Muted" : "Unmuted") +
                                    ", AudioTracks=" + (audioTracks ? "Unmuted" : "Muted"));
}

void TimelineAudioTrack::ApplyAudioPlaybackMode() {
  if (!ValidateSetup()) return;
  int done = 0, skipped = 0;
  for (const auto& timeline : _timelines) {
    if (!ShouldProcessTimeline(timeline.get())) {
      ++skipped;
      continue;
    }
    ApplyAudioModeToTimeline(*timeline, _audioPlaybackMode);
    ++done;
  }
  _report.Line(ToolColor::Green,
               fmt::format("🔊 Applied '{}' mode to {} timeline(s), skipped {}",
                           _audioPlaybackMode == AudioPlaybackMode::AudioTracks ? "Audio Tracks (BGM, SFX, VO)"
                                                                                : "Video Track Audio",
                           done, skipped));
}

// Leaves audio tracks as they are, so unlike ApplyAudioPlaybackMode it can end with both sources
// sounding or both silent. An invalid setup returns 0.
int TimelineAudioTrack::SetVideoTracksMute(bool mute) {
  if (!ValidateSetup()) return 0;
  int changed = 0;
  for (const auto& timeline : _timelines) {
    if (!ShouldProcessTimeline(timeline.get())) continue;
    for (std::size_t t : TracksOfKind(*timeline, VideoPlayableAsset::Kind))
      for (auto& clip : timeline->EditTrack(t).Clips)
        if (auto video = AssetAs<VideoPlayableAsset>(clip)) {
          video->mute = mute;
          ++changed;
        }
  }
  if (mute) _report.Line(ToolColor::Yellow, fmt::format("🔇 Muted {} Video Track(s)", changed));
  else _report.Line(ToolColor::Green, fmt::format("🔊 Unmuted {} Video Track(s)", changed));
  return changed;
}

// Leaves ValidateSetup to its callers. The count includes tracks that already had the wanted
// state.
int TimelineAudioTrack::SetAudioTracksMute(bool mute) {
  int changed = 0;
  for (const auto& timeline : _timelines) {
    if (!ShouldProcessTimeline(timeline.get())) continue;
    for (std::size_t t : TracksOfKind(*timeline, kAudio)) {
      timeline->EditTrack(t).Muted = mute;
      ++changed;
    }
  }
  return changed;
}

void TimelineAudioTrack::MuteAllAudioTracks() {
  if (!ValidateSetup()) return;
  _report.Line(ToolColor::Yellow, fmt::format("🔇 Muted {} Audio Track(s)", SetAudioTracksMute(true)));
}

// Mapping replaces clips and can shift starts before the mute flags are cleared. It returns no
// result, so the setup is checked again before any flag is touched.
void TimelineAudioTrack::UnmuteAllAudioTracks() {
  MapAudioFilesToTracks();
  if (!ValidateSetup()) return;
  SetAudioTracksMute(false);
  _report.Line(ToolColor::Green, "🔊 Unmuted Audio Tracks by remapping audio files");
}

// Names at most ten timelines: with 12 issues it lists ten and ends in "... and 2 more".
std::string TimelineAudioTrack::SummaryText(const std::string& title, int success, int skipped, int issues,
                                            const std::vector<std::string>& issueList) {
  std::string text = fmt::format("{} Complete:\n✓ Success: {}\n⊘ Skipped: {}\n⚠️ Issues: {}", title, success, skipped, issues);
  if (issues > 0 && !issueList.empty()) {
    text += "\n\nTimelines with issues:";
    for (std::size_t i = 0; i < issueList.size() && i < 10; ++i) text += "\n" + issueList[i];
    if (issueList.size() > 10) text += fmt::format("\n... and {} more", issueList.size() - 10);
  }
  return text;
}

void TimelineAudioTrack::ShowSummary(const std::string& title, int success, int skipped, int issues,
                                     const std::vector<std::string>& issueList) {
  // A single issue marks the whole report; skipped timelines do not.
  if (issues > 0) _report.MarkProblem();
  _report.Line(issues > 0 ? ToolColor::Yellow : ToolColor::Green, SummaryText(title, success, skipped, issues, issueList));
}

}  // namespace Halfday
