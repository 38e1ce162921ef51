/*
 * Opens the video with a decoder that lives only for this call and copies its stream properties
 * into a new clip, so the clip itself holds no open file.
 */
#include "engine/video/VideoClip.h"

#include "engine/video/VideoDecoder.h"

namespace Engine {

std::shared_ptr<VideoClip> VideoClip::Probe(const std::string& path, std::string& error) {
  auto decoder = VideoDecoder::Open(path, error);
  if (!decoder) return nullptr;
  const VideoStreamInfo& info = decoder->Info();
  auto clip = std::make_shared<VideoClip>();
  clip->Path = VideoDecoder::LocalPath(path, error);
  clip->Length = info.Length;
  clip->FrameCount = info.FrameCount;
  clip->FrameRate = info.FrameRate;
  clip->AudioTrackCount = info.AudioTrackCount;
  clip->Width = info.Width;
  clip->Height = info.Height;
  return clip;
}

}  // namespace Engine
