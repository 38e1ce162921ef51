#pragma once
// Points the single video clip of every story timeline at its file by a path relative to the
// data folder, measures the files and writes their lengths into the clips, sets the aspect
// ratio, and exports the dialogue-control and subtitle clips as tab-separated text.
#include "authoring/common/ToolReport.h"
#include "engine/timeline/TimelineAsset.h"
#include "engine/video/VideoAspectRatio.h"

#include <memory>
#include <string>
#include <vector>

namespace Halfday {

struct VideoFilePathData {
  std::string Path;
  std::string Name;
};
struct VideoClipInfo {
  std::string FileName;
  double DurationSeconds = 0;
};
struct DialogueTrackExtractData {
  std::string TimelineName;
  double ClipStart = 0, ClipEnd = 0, ClipDuration = 0;
  std::string DialogueType;
  std::string StringReference;
};
struct LocalizedTrackExtractData {
  std::string TimelineName;
  double ClipStart = 0, ClipEnd = 0, ClipDuration = 0;
  std::string LocalizedKey;
};

class TimelineVideoTrack {
 public:
  using TimelineList = std::vector<std::shared_ptr<Engine::TimelineAsset>>;
  TimelineVideoTrack(const TimelineList& timelines, ToolReport& report) : _timelines(timelines), _report(report) {}

  // The folder the game resolves relative video urls under.
  std::string _dataFolder;
  std::vector<VideoFilePathData> _videoFileDatas;
  std::vector<VideoClipInfo> VideoClipInfoList;
  TimelineList _timelineAssetsToExtract;

  void SetupVideoTrackFromVideoFileData();
  void SetupAspectRatioForVideoTracks(Engine::VideoAspectRatio mode);
  // Measures every file of _videoFileDatas, one after another; a file whose frame count or rate
  // is unknown (0) failed to prepare, like one that does not open.
  void ProcessAllVideos();
  void SetVideoDurationFromVideoData();
  void ExtractAllTrackData();
  std::string DialogueData() const;   // the dialogue header and rows
  std::string LocalizedData() const;  // the subtitle header and rows
  const std::string& AllData() const { return _csvOutput; }

  // `target` as a URI reference relative to the folder `base`: slashes only, "../" steps out.
  static std::string RelativePath(const std::string& base, const std::string& target);

 private:
  // Null, after its red line, unless the timeline's video track holds exactly one clip.
  Engine::TimelineClip* SingleVideoClip(Engine::TimelineAsset& timeline);
  void SetPlayableVideoTrackFromVideoFileData(Engine::TimelineAsset& timeline, const VideoFilePathData& data);

  const TimelineList& _timelines;
  ToolReport& _report;
  std::vector<DialogueTrackExtractData> _dialogueTrackDataList;
  std::vector<LocalizedTrackExtractData> _localizedTrackDataList;
  std::string _csvOutput;
};

}  // namespace Halfday
