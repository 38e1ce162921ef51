#pragma once
// Lays the separate audio of the story timelines: one audio track per channel (music, Thai
// voice-over, effects), the channel's file against the video clip, aligned at its start or end
// and trimmed where it overhangs; shifts video against audio, starts every timeline at 0,
// checks the audio clips, mutes one side or the other.
#include "authoring/common/ToolReport.h"
#include "engine/timeline/TimelineAsset.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Halfday {

enum class AudioPlaybackMode { VideoTrack = 0, AudioTracks = 1 };
enum class AudioAlignmentMode { AlignEnd = 0, AlignStart = 1 };

struct AudioChannelMapping {
  std::string TrackName;
  std::string Suffix;
};

// A file of the audio folder by its name without extension.
struct CachedAudioClip {
  std::filesystem::path File;
  double Length = 0;  // seconds
};

class TimelineAudioTrack {
 public:
  using TimelineList = std::vector<std::shared_ptr<Engine::TimelineAsset>>;
  TimelineAudioTrack(const TimelineList& timelines, ToolReport& report) : _timelines(timelines), _report(report) {}

  AudioPlaybackMode _audioPlaybackMode = AudioPlaybackMode::AudioTracks;
  AudioAlignmentMode _audioAlignmentMode = AudioAlignmentMode::AlignStart;
  // Where LoadAudioClipCache finds the audio files (searched with its subfolders).
  std::filesystem::path _audioBasePath;
  std::vector<AudioChannelMapping> _audioChannels = {
      {"BGM Track", "_BGM"}, {"Voice Over (TH) Track", "_TH"}, {"SFX Track", "_FX"}};
  bool _includeChatTimelines = false;
  std::vector<std::string> _excludeSuffixes = {"_CHAT", "_MV", "_Credit"};
  std::vector<std::string> _audioExtensions = {".mp3", ".wav", ".ogg"};
  double _defaultClipStartOffset = 0;

  void AddAudioTracksToTimelines();
  void MapAudioFilesToTracks();
  void RemoveAllAudioTracks();
  void ValidateAudioTracks();
  void NormalizeTimelineStart();
  void ApplyAudioPlaybackMode();
  void MuteVideoTracks() { SetVideoTracksMute(true); }
  void UnmuteVideoTracks() { SetVideoTracksMute(false); }
  void MuteAllAudioTracks();
  void UnmuteAllAudioTracks();

  // Every audio file of _audioBasePath by name; a file that does not decode is left out, with
  // its reason.
  void LoadAudioClipCache();
  // The cached clip of exactly that name; a name holding a path separator or ".." finds none.
  const CachedAudioClip* FindAudioClip(const std::string& name);
  // The summary lines: title, counts, up to ten names with issues.
  static std::string SummaryText(const std::string& title, int success, int skipped, int issues,
                                 const std::vector<std::string>& issueList);

 private:
  bool ValidateSetup();
  bool ShouldProcessTimeline(const Engine::TimelineAsset* timeline);
  int AddAudioTracksToTimeline(Engine::TimelineAsset& timeline);
  int MapAudioFilesToTimeline(Engine::TimelineAsset& timeline);
  int OffsetNonAudioTracks();
  int NormalizeTimelineStartPosition(Engine::TimelineAsset& timeline);
  void ApplyAudioModeToTimeline(Engine::TimelineAsset& timeline, AudioPlaybackMode mode);
  int SetVideoTracksMute(bool mute);
  int SetAudioTracksMute(bool mute);
  bool GetVideoClipInfo(const Engine::TimelineAsset& timeline, double& videoStart, double& videoEnd) const;
  void ShowSummary(const std::string& title, int success, int skipped, int issues,
                   const std::vector<std::string>& issueList);

  const TimelineList& _timelines;
  ToolReport& _report;
  std::map<std::string, CachedAudioClip> _audioClipCache;
};

}  // namespace Halfday
