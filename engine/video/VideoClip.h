#pragma once
// A video clip asset: its file and what the file says about itself.
#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

struct VideoClip {
  std::string Path;
  double Length = 0;  // seconds; 0 when unknown
  std::int64_t FrameCount = 0;
  double FrameRate = 0;
  int AudioTrackCount = 0;
  int Width = 0;
  int Height = 0;

  // Opens the file to read its properties (blocking: run it on a worker). Null and `error`
  // when it does not open as a video.
  static std::shared_ptr<VideoClip> Probe(const std::string& path, std::string& error);
};

}  // namespace Engine
