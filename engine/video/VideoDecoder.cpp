/*
 * Opens a local mp4-family file with FFmpeg and hands out its pictures one at a time, numbered by
 * frame. Open checks the name, then builds an Impl that owns the FFmpeg objects for as long as the
 * decoder lives. Next pulls a frame through Receive, numbers it with IndexOf, drops it if a seek
 * asked for a later one, and lets Store copy its planes or Convert scale it to RGBA. Seeking lands
 * at or before the target and leaves the rest to Next, so the two share discardBefore and
 * lastIndex.
 */
#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <thread>

namespace Engine {

namespace {
// av_strerror writes a terminated text into the buffer, a generic one for codes it does not know.
std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}
// Story videos are mp4 files; no other demuxer gets to parse outside files.
constexpr const char* ContainerWhitelist = "mov,mp4,m4a,3gp,3g2,mj2";
}  // namespace

// Owns the FFmpeg objects. Fields are filled in step by step by OpenFile, so a failed open leaves
// some of them null; the free functions in the destructor accept that.
struct VideoDecoder::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int streamIndex = -1;
  AVRational timeBase{1, 1};
  // Timestamp of the file's first picture, in timeBase units; IndexOf subtracts it and SeekToFrame
  // adds it back, so frame 0 is the first picture even when the stream does not start at 0.
  std::int64_t startPts = 0;
  VideoStreamInfo info;
  VideoOutputGeometry output;
  bool planar = false;
  // Set once the file is read through, so Receive stops reading; a seek clears it.
  bool demuxEnded = false;
  // Last frame handed out; a frame without a timestamp is numbered one after it.
  std::int64_t lastIndex = -1;
  std::int64_t discardBefore = -1;  // after a seek: frames before this index are dropped
  std::string error;

  ~Impl() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  // Returns false so that a failing step can record its reason and leave in one statement.
  bool Fail(std::string text) {
    error = std::move(text);
    return false;
  }

  bool OpenFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload reports a bad path as "not a regular file" instead of throwing;
    // directories and devices are refused here too.
    if (!std::filesystem::is_regular_file(path, ec)) return Fail("file not found: " + path);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", ContainerWhitelist, 0);
    // The explicit scheme keeps a name with a colon from being read as another protocol.
    const std::string url = "file:" + path;
    int rc = avformat_open_input(&format, url.c_str(), nullptr, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
    // whether or not the open worked.
    av_dict_free(&options);
    if (rc < 0) return Fail("cannot open " + path + ": " + AvError(rc));
    rc = avformat_find_stream_info(format, nullptr);
    if (rc < 0) return Fail("cannot read the stream info of " + path + ": " + AvError(rc));
    const AVCodec* decoder = nullptr;
    // Also picks the decoder for the chosen stream, which the codec context below is made for.
    streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder) return Fail("no video stream in " + path);
    AVStream* stream = format->streams[streamIndex];
    codec = avcodec_alloc_context3(decoder);
    if (!codec) return Fail("out of memory");
    rc = avcodec_parameters_to_context(codec, stream->codecpar);
    if (rc < 0) return Fail("bad codec parameters: " + AvError(rc));
    // Three threads keep 1080p30 ahead of the clock; each one more costs CPU in hand-overs and
    // holds another frame in flight.
    codec->thread_count = std::min(3, int(std::max(1u, std::thread::hardware_concurrency())));
    rc = avcodec_open2(codec, decoder, nullptr);
    if (rc < 0) return Fail("cannot open the video decoder: " + AvError(rc));
    if (codec->width <= 0 || codec->height <= 0) return Fail("the video has no picture size");
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!packet || !frame) return Fail("out of memory");

    timeBase = stream->time_base;
    startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    info.Width = codec->width;
    info.Height = codec->height;
    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    info.FrameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // Frame numbers, times and seeks all multiply or divide by the rate, so a file without one is
    // refused here rather than checked for later.
    if (info.FrameRate <= 0) return Fail("the video has no frame rate");
    double seconds = 0;
    // The stream's own duration is preferred; it counts in timeBase ticks, while the container's
    // counts in AV_TIME_BASE units.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) seconds = double(stream->duration) * av_q2d(timeBase);
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) seconds = double(format->duration) / AV_TIME_BASE;
    // Without a stored count it is estimated: 10 s at 25 frames per second gives 250. Length is
    // then derived from the count, so the two agree; if nothing is known both stay 0.
    info.FrameCount = stream->nb_frames > 0 ? stream->nb_frames : std::llround(seconds * info.FrameRate);
    info.Length = info.FrameCount > 0 ? double(info.FrameCount) / info.FrameRate : seconds;
    for (unsigned i = 0; i < format->nb_streams; ++i)
      if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++info.AudioTrackCount;
    return true;
  }

  // Reads packets until the decoder gives a frame; false at the end or on an error.
  Result Receive() {
    // Asks the decoder for a finished frame before feeding it, and feeds it only when it answers
    // EAGAIN. One packet need not yield one frame, because reordering and threading hold some
    // back.
    for (;;) {
      int rc = avcodec_receive_frame(codec, frame);
      if (rc == 0) return Result::Frame;
      if (rc == AVERROR_EOF) return Result::Ended;
      if (rc != AVERROR(EAGAIN)) {
        error = "the video does not decode: " + AvError(rc);
        return Result::Failed;
      }
      if (demuxEnded) return Result::Ended;
      rc = av_read_frame(format, packet);
      if (rc == AVERROR_EOF) {
        demuxEnded = true;
        // A null packet starts draining: the frames still held inside come out on the next rounds,
        // then AVERROR_EOF ends the loop.
        avcodec_send_packet(codec, nullptr);
        continue;
      }
      if (rc < 0) {
        error = "the video cannot be read: " + AvError(rc);
        return Result::Failed;
      }
      if (packet->stream_index == streamIndex) {
        rc = avcodec_send_packet(codec, packet);
        if (rc < 0 && rc != AVERROR(EAGAIN)) {
          av_packet_unref(packet);
          error = "the video does not decode: " + AvError(rc);
          return Result::Failed;
        }
      }
      // Packets of other streams, such as sound, are released here unused; the packet must be
      // unreferenced before the next read fills it.
      av_packet_unref(packet);
    }
  }

  // Rounds to the nearest frame, which absorbs timestamp rounding. With a time base of 1/12800, 25
  // frames per second and a start of 0, timestamp 512 gives 512 / 12800 * 25 = frame 1.
  std::int64_t IndexOf(const AVFrame* f) {
    const std::int64_t pts = f->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return lastIndex + 1;
    return std::llround(double(pts - startPts) * av_q2d(timeBase) * info.FrameRate);
  }

  bool Store(VideoPicture& picture) {
    // Decided per frame: planes are copied only if asked for, at the video's own size and in this
    // one pixel format. Otherwise the picture goes through Convert.
    picture.Planar = planar && output.Empty() && frame->format == AV_PIX_FMT_YUV420P;
    if (!picture.Planar) return Convert(picture.Image);
    YuvImage& planes = picture.Planes;
    planes.Resize(frame->width, frame->height);
    for (int p = 0; p < 3; ++p) {
      const std::size_t row = std::size_t(planes.Stride(p));
      const std::uint8_t* from = frame->data[p];
      std::uint8_t* to = planes.Plane(p);
      // The decoder may pad its rows. Equal strides allow one copy of the whole plane; otherwise
      // each row is copied alone and the padding left behind.
      if (frame->linesize[p] == planes.Stride(p)) {
        std::memcpy(to, from, planes.PlaneSize(p));
        continue;
      }
      for (int y = 0; y < planes.Rows(p); ++y, from += frame->linesize[p], to += row) std::memcpy(to, from, row);
    }
    return true;
  }

  bool Convert(PixelImage& image) {
    VideoOutputGeometry g = output;
    if (g.Empty()) g = {info.Width, info.Height, 0, 0, info.Width, info.Height, 0, 0, info.Width, info.Height};
    // A reused image still holds the previous picture, so it is cleared when the video rectangle
    // does not cover it all; otherwise old pixels would remain in the bars.
    if (image.width != g.Width || image.height != g.Height) image = PixelImage(g.Width, g.Height);
    else if (g.X != 0 || g.Y != 0 || g.RectWidth != g.Width || g.RectHeight != g.Height)
      std::fill(image.pixels.begin(), image.pixels.end(), std::uint8_t{0});
    // The crop was computed from the stream's size, while a frame has its own, so it is limited to
    // what this frame holds.
    const int srcX = std::clamp(g.SourceX, 0, frame->width), srcY = std::clamp(g.SourceY, 0, frame->height);
    const int srcW = std::min(g.SourceWidth, frame->width - srcX), srcH = std::min(g.SourceHeight, frame->height - srcY);
    if (g.RectWidth <= 0 || g.RectHeight <= 0 || srcW <= 0 || srcH <= 0) return true;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    if (!desc || (desc->flags & AV_PIX_FMT_FLAG_HWACCEL)) {
      error = "the picture format cannot be converted";
      return false;
    }
    // A cropped source starts inside each plane; chroma planes are subsampled.
    const std::uint8_t* src[4] = {};
    // Moves each plane's start to the crop's corner. In NV12 with srcX 10, luma starts 10 bytes
    // in; the chroma plane is half as wide with 2 bytes per step, so 10 >> 1 = 5 steps, again 10
    // bytes.
    for (int p = 0; p < 4 && frame->data[p]; ++p) {
      const bool chroma = (p == 1 || p == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
      const int x = chroma ? srcX >> desc->log2_chroma_w : srcX;
      const int y = chroma ? srcY >> desc->log2_chroma_h : srcY;
      int step = desc->comp[0].step;
      for (int c = 0; c < desc->nb_components; ++c)
        if (desc->comp[c].plane == p) step = desc->comp[c].step;
      src[p] = frame->data[p] + std::ptrdiff_t(y) * frame->linesize[p] + std::ptrdiff_t(x) * step;
    }
    // Keeps the scaler while sizes and format are unchanged, otherwise frees it and makes another;
    // the result must therefore replace the old pointer, even when it is null.
    scaler = sws_getCachedContext(scaler, srcW, srcH, AVPixelFormat(frame->format), g.RectWidth, g.RectHeight,
                                  AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) {
      error = "cannot convert the picture to RGBA";
      return false;
    }
    // Writing starts at the rectangle's corner but steps by the whole image's row, so pixels
    // beside the rectangle are untouched.
    std::uint8_t* dst[4] = {image.At(g.X, g.Y), nullptr, nullptr, nullptr};
    int dstStride[4] = {g.Width * 4, 0, 0, 0};
    sws_scale(scaler, src, frame->linesize, 0, srcH, dst, dstStride);
    return true;
  }
};

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
VideoDecoder::~VideoDecoder() = default;

std::string VideoDecoder::LocalPath(const std::string& pathOrUrl, std::string& error) {
  std::string path = pathOrUrl;
  const auto scheme = path.find("://");
  if (scheme != std::string::npos) {
    std::string name = path.substr(0, scheme);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (name != "file") {
      error = "only local files can be played, not \"" + name + "\" addresses: " + pathOrUrl;
      return {};
    }
    path = path.substr(scheme + 3);
  }
  if (path.empty()) {
    error = "no video file given";
    return {};
  }
  return std::filesystem::path(path).lexically_normal().string();
}

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& pathOrUrl, std::string& error) {
  const std::string path = LocalPath(pathOrUrl, error);
  if (path.empty()) return nullptr;
  auto impl = std::make_unique<Impl>();
  if (!impl->OpenFile(path)) {
    // The text is copied out before impl, and the error in it, is destroyed.
    error = impl->error;
    return nullptr;
  }
  return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(impl)));
}

const VideoStreamInfo& VideoDecoder::Info() const { return _impl->info; }
const std::string& VideoDecoder::Error() const { return _impl->error; }
void VideoDecoder::SetOutput(const VideoOutputGeometry& geometry) { _impl->output = geometry; }
void VideoDecoder::SetPlanarOutput(bool planar) { _impl->planar = planar; }

VideoDecoder::Result VideoDecoder::Next(DecodedFrame& out, double convertFrom) {
  Impl& d = *_impl;
  for (;;) {
    const Result result = d.Receive();
    if (result != Result::Frame) return result;
    const std::int64_t index = d.IndexOf(d.frame);
    // The seek lands on an earlier key frame; frames between it and the target must be decoded
    // because later ones build on them, but they are not handed out.
    if (index < d.discardBefore) {
      av_frame_unref(d.frame);
      continue;
    }
    d.discardBefore = -1;
    d.lastIndex = index;
    out.Index = index;
    out.Time = double(index) / d.info.FrameRate;
    out.HasPicture = out.Time >= convertFrom;
    const bool ok = !out.HasPicture || d.Store(out);
    av_frame_unref(d.frame);
    return ok ? Result::Frame : Result::Failed;
  }
}

bool VideoDecoder::SeekToTime(double seconds) {
  // The small addition keeps rounding from losing a frame: a product of 6.9999999999 counts as 7,
  // not 6.
  return SeekToFrame(static_cast<std::int64_t>(std::floor(std::max(0.0, seconds) * _impl->info.FrameRate + 1e-6)));
}

bool VideoDecoder::SeekToFrame(std::int64_t target) {
  Impl& d = *_impl;
  target = std::max<std::int64_t>(0, target);
  if (d.info.FrameCount > 0) target = std::min(target, d.info.FrameCount - 1);
  const double seconds = double(target) / d.info.FrameRate;
  // Frame 50 at 25 frames per second is 2 s, or 25600 ticks of 1/12800, plus startPts.
  const std::int64_t ts = d.startPts + std::llround(seconds / av_q2d(d.timeBase));
  const int rc = av_seek_frame(d.format, d.streamIndex, ts, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) {
    d.error = "cannot seek: " + AvError(rc);
    return false;
  }
  // Drops frames still held from the old position and ends draining, without which a decoder that
  // reached the end would accept no more packets.
  avcodec_flush_buffers(d.codec);
  d.demuxEnded = false;
  d.discardBefore = target;
  d.lastIndex = target - 1;
  return true;
}

}  // namespace Engine
