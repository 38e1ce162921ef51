#pragma once
// Reads single frames of a video file into images, for thumbnails and previews. Reading frames
// in increasing order decodes on from the last one; going back seeks. Blocking: run it on a
// worker (Runtime::RunOnWorker) and upload the image on the main thread.
#include "engine/video/VideoAspectRatio.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine {

class VideoFrameReader {
 public:
  static std::unique_ptr<VideoFrameReader> Open(const std::string& path, std::string& error);

  const VideoStreamInfo& Info() const { return _decoder->Info(); }
  // Frames come out at this size, fitted by `mode`; by default at the video's own size.
  void SetOutputSize(int width, int height, VideoAspectRatio mode = VideoAspectRatio::FitInside);

  // The frame with this number, or the one shown at `seconds`; nullopt (and Error()) when it
  // cannot be read. Past the end: the last frame.
  std::optional<PixelImage> ReadFrame(std::int64_t index);
  std::optional<PixelImage> ReadAt(double seconds);
  const std::string& Error() const { return _error; }

 private:
  explicit VideoFrameReader(std::unique_ptr<VideoDecoder> decoder) : _decoder(std::move(decoder)) {}
  std::unique_ptr<VideoDecoder> _decoder;
  std::int64_t _next = 0;  // the frame the decoder gives next
  std::string _error;
};

}  // namespace Engine
