/*
 * Reads single frames on request by driving one VideoDecoder. _next tracks where the decoder
 * stands, so ReadFrame can choose between decoding on and seeking; ReadAt only turns a time into a
 * frame number.
 */
#include "engine/video/VideoFrameReader.h"

#include <cmath>

namespace Engine {

std::unique_ptr<VideoFrameReader> VideoFrameReader::Open(const std::string& path, std::string& error) {
  auto decoder = VideoDecoder::Open(path, error);
  if (!decoder) return nullptr;
  return std::unique_ptr<VideoFrameReader>(new VideoFrameReader(std::move(decoder)));
}

void VideoFrameReader::SetOutputSize(int width, int height, VideoAspectRatio mode) {
  _decoder->SetOutput(FitVideo(Info().Width, Info().Height, width, height, mode));
}

std::optional<PixelImage> VideoFrameReader::ReadAt(double seconds) {
  return ReadFrame(static_cast<std::int64_t>(std::floor(std::max(0.0, seconds) * Info().FrameRate + 1e-6)));
}

std::optional<PixelImage> VideoFrameReader::ReadFrame(std::int64_t index) {
  index = std::max<std::int64_t>(0, index);
  if (Info().FrameCount > 0) index = std::min(index, Info().FrameCount - 1);
  // Decoding on is cheaper than a seek for a frame a little ahead.
  if (index < _next || index > _next + 2 * std::int64_t(std::ceil(Info().FrameRate))) {
    // At 25 frames per second with _next at 100, frames 100 to 150 are reached by decoding on;
    // others seek.
    if (!_decoder->SeekToFrame(index)) {
      _error = _decoder->Error();
      return std::nullopt;
    }
    _next = index;
  }
  DecodedFrame frame;
  std::optional<PixelImage> last;
  for (;;) {
    // Frames before the wanted one start before this time, so they are decoded but never
    // converted.
    const auto result = _decoder->Next(frame, double(index) / Info().FrameRate);
    if (result == VideoDecoder::Result::Failed) {
      _error = _decoder->Error();
      return std::nullopt;
    }
    // A drained decoder gives nothing more, so _next is set high enough that a lower index seeks.
    if (result == VideoDecoder::Result::Ended) {
      // The file held fewer frames than it said: the last one read stands for the rest.
      _next = INT64_MAX;
      if (!last) _error = "no frame " + std::to_string(index) + " in the video";
      return last;
    }
    _next = frame.Index + 1;
    if (frame.HasPicture) last = frame.Image;
    if (frame.Index >= index) return last;
  }
}

}  // namespace Engine
