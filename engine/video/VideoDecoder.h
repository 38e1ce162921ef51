#pragma once
// Decodes the picture of one local video file with FFmpeg, frame by frame, into RGBA images or,
// when asked, the decoder's own YUV planes. One thread at a time (the player's decode thread,
// or a thumbnail reader).
#include "engine/render/PixelImage.h"
#include "engine/render/YuvImage.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Engine {

struct VideoStreamInfo {
  int Width = 0;
  int Height = 0;
  double FrameRate = 0;          // frames per second; 0 when unknown
  std::int64_t FrameCount = 0;   // 0 when unknown
  double Length = 0;             // seconds; 0 when unknown
  int AudioTrackCount = 0;
};

// Where the picture lands in the output image: the image's size, the rectangle the video is
// scaled into (the rest is transparent black) and the part of the video shown there (smaller
// than the video when it is cropped). An empty output means the video's own size.
struct VideoOutputGeometry {
  int Width = 0, Height = 0;
  int X = 0, Y = 0, RectWidth = 0, RectHeight = 0;
  int SourceX = 0, SourceY = 0, SourceWidth = 0, SourceHeight = 0;
  bool Empty() const { return Width <= 0 || Height <= 0; }
  friend bool operator==(const VideoOutputGeometry&, const VideoOutputGeometry&) = default;
};

// One picture, in whichever of the two buffers `Planar` names; both keep their storage from
// frame to frame.
struct VideoPicture {
  bool Planar = false;
  PixelImage Image;
  YuvImage Planes;
  int Width() const { return Planar ? Planes.width : Image.width; }
  int Height() const { return Planar ? Planes.height : Image.height; }
  bool Empty() const { return Planar ? Planes.Empty() : Image.Empty(); }
  bool HoldsStorage() const { return !Planes.bytes.empty() || !Image.pixels.empty(); }
};

// A picture and its place in the file.
struct DecodedFrame : VideoPicture {
  std::int64_t Index = 0;  // frame number from the start of the file
  double Time = 0;         // seconds from the start of the file
  bool HasPicture = false;
};

class VideoDecoder {
 public:
  // Local files only: a name with a scheme other than "file" is refused, FFmpeg's protocol
  // whitelist is "file" and only the mp4/mov family of containers is read. Null and `error` on
  // a file that does not open or holds no decodable picture.
  static std::unique_ptr<VideoDecoder> Open(const std::string& pathOrUrl, std::string& error);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  const VideoStreamInfo& Info() const;

  enum class Result { Frame, Ended, Failed };
  // The next frame in presentation order. A frame starting before `convertFrom` seconds is
  // returned without its picture (HasPicture false: a frame about to be dropped costs no
  // conversion). `out`'s picture is reused when its size fits.
  Result Next(DecodedFrame& out, double convertFrom = -1e300);
  // Repositions so the next frame returned is the one shown at `seconds` (the last frame
  // starting at or before it).
  bool SeekToTime(double seconds);
  bool SeekToFrame(std::int64_t frame);
  void SetOutput(const VideoOutputGeometry& geometry);
  // Pictures in 8-bit YUV 4:2:0 (limited range), wanted at the video's own size (an empty
  // output), come as their planes, copied without conversion; others are converted to RGBA.
  void SetPlanarOutput(bool planar);
  const std::string& Error() const;

  // The normalised local path a name stands for; empty, with `error`, when it is not a local
  // file name (an address of another scheme than "file").
  static std::string LocalPath(const std::string& pathOrUrl, std::string& error);

 private:
  struct Impl;
  explicit VideoDecoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
