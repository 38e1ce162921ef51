#pragma once
// The video timeline editor's records: a video file of the project, the timing of a clip on
// the track (seconds), and a clip, whose identity keys the timeline clip made for it.
#include "engine/ui/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Halfday::Editor {

struct VideoFileContentData {
  std::string FilePath;                    // the full path
  std::string FileName;                    // with its extension
  std::shared_ptr<Engine::Sprite> Sprite;  // the thumbnail; none until grabbed
  bool operator==(const VideoFileContentData&) const = default;
};

struct TimingInfo {
  std::uint64_t FrameCount = 0;
  float FrameRate = 0;
  double Duration = 0;
  double StartTime = 0;
  double StopTime = 0;
  bool operator==(const TimingInfo&) const = default;
};

// Held by reference: the clip table of the video track keys on its identity.
class VideoClipUIContentData {
 public:
  VideoClipUIContentData() = default;
  VideoClipUIContentData(VideoFileContentData file, TimingInfo timing) : VideoFile(std::move(file)), Timing(timing) {}
  VideoFileContentData VideoFile;
  TimingInfo Timing;
};

using ClipDataRef = std::shared_ptr<VideoClipUIContentData>;

}  // namespace Halfday::Editor
