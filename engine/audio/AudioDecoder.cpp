/*
 * Pulls an audio file through FFmpeg's demuxer and decoder and then a resampler, and hands out
 * interleaved stereo float at 48 kHz. Open builds the whole chain or fails; after that Read
 * empties a buffer of converted frames and calls DecodeMore to refill it when it runs dry. Three
 * flags record how far the end has travelled: the demuxer runs out first, then the decoder, then
 * the resampler's tail is flushed. Seek resets the flags, the buffer and the codec state together,
 * because leftovers from the old position would otherwise be heard at the new one.
 */
#include "engine/audio/AudioDecoder.h"

#include "engine/audio/AudioFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace Engine {

namespace {
std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}
}  // namespace

struct AudioDecoder::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int streamIndex = -1;
  // Mono is converted to mono and copied to both sides, so it plays at full level on each.
  int convertedChannels = 2;
  std::vector<float> converted;  // converted frames not yet handed out (convertedChannels wide)
  std::size_t convertedOffset = 0;  // in frames
  bool demuxEnded = false;
  bool decoderEnded = false;
  bool resamplerFlushed = false;
  std::int64_t discardUntil = -1;  // after a seek: drop frames before this position
  std::string error;

  // OpenFile returns at its first failure and leaves the cleanup to this destructor, so some of
  // these pointers may still be null; FFmpeg's free functions accept that.
  ~Impl() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  // Stores the text and returns false, so a failing step can report and leave in one statement.
  bool Fail(std::string text) {
    error = std::move(text);
    return false;
  }

  bool OpenFile(const std::filesystem::path& file) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The explicit scheme keeps a name with a colon from being read as another protocol.
    const std::string url = "file:" + file.string();
    int rc = avformat_open_input(&format, url.c_str(), nullptr, &options);
    // FFmpeg hands back the entries it did not use, so the dictionary is freed whether or not the
    // open worked.
    av_dict_free(&options);
    if (rc < 0) return Fail("cannot open: " + AvError(rc));
    rc = avformat_find_stream_info(format, nullptr);
    if (rc < 0) return Fail("cannot read stream info: " + AvError(rc));
    const AVCodec* decoder = nullptr;
    // With no preferred stream (-1, -1) FFmpeg picks one itself and also fills in the decoder that
    // matches it.
    streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder) return Fail("no audio stream");
    codec = avcodec_alloc_context3(decoder);
    if (!codec) return Fail("out of memory");
    // The decoder must have the stream's parameters before it is opened, since some formats keep
    // their setup data there.
    rc = avcodec_parameters_to_context(codec, format->streams[streamIndex]->codecpar);
    if (rc < 0) return Fail("bad codec parameters: " + AvError(rc));
    rc = avcodec_open2(codec, decoder, nullptr);
    if (rc < 0) return Fail("cannot open the decoder: " + AvError(rc));
    if (codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0) return Fail("no sample rate or channels");
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!packet || !frame) return Fail("out of memory");
    return OpenResampler();
  }

  bool OpenResampler() {
    // Seek comes here with a resampler already in place; freeing it also drops the samples it was
    // holding back.
    swr_free(&resampler);
    AVChannelLayout in;
    // Some sources give only a channel count. The default layout for that count stands in, so two
    // channels are taken as left and right.
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_default(&in, codec->ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&in, &codec->ch_layout) < 0) {
      return Fail("bad channel layout");
    }
    // One channel stays one and is doubled later in Read; any other count is mixed to stereo by
    // the resampler.
    convertedChannels = in.nb_channels == 1 ? 1 : 2;
    AVChannelLayout out;
    av_channel_layout_default(&out, convertedChannels);
    int rc = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_FLT, AudioFormat::SampleRate, &in,
                                 codec->sample_fmt, codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (rc < 0 || !resampler) return Fail("cannot set up the resampler: " + AvError(rc));
    rc = swr_init(resampler);
    if (rc < 0) return Fail("cannot set up the resampler: " + AvError(rc));
    return true;
  }

  // Appends the converted samples of `input` (null: flush the resampler).
  bool Convert(const AVFrame* input) {
    const int inSamples = input ? input->nb_samples : 0;
    // This is an upper bound that includes samples the resampler still holds. The buffer grows by
    // that much and is cut back below to what was really made: 1024 samples at 44.1 kHz become
    // about 1115 frames, or 2230 floats in stereo.
    const int capacity = swr_get_out_samples(resampler, inSamples);
    if (capacity < 0) return Fail("resampler error");
    if (capacity == 0) return true;
    const std::size_t base = converted.size();
    converted.resize(base + static_cast<std::size_t>(capacity) * convertedChannels);
    auto* dest = reinterpret_cast<std::uint8_t*>(converted.data() + base);
    const int made = swr_convert(resampler, &dest, capacity,
                                 input ? const_cast<const std::uint8_t**>(input->extended_data) : nullptr,
                                 inSamples);
    if (made < 0) return Fail("resampler error: " + AvError(made));
    converted.resize(base + static_cast<std::size_t>(made) * convertedChannels);
    return true;
  }

  // Decodes until more converted frames are ready or the file has ended.
  bool DecodeMore() {
    while (true) {
      int rc = avcodec_receive_frame(codec, frame);
      if (rc == 0) {
        // The timestamp is read first, because av_frame_unref below resets the frame's fields.
        const std::int64_t start = FrameStart();
        const bool ok = Convert(frame);
        av_frame_unref(frame);
        if (!ok) return false;
        DropBeforeTarget(start);
        // A decoded frame may yield nothing yet, as when the resampler keeps it all back; the loop
        // then goes on to the next one.
        if (ConvertedFrames() > 0) return true;
        continue;
      }
      // The decoder is drained, but the resampler may still hold a short tail, which is flushed
      // once. Success here can come with no new frames, so Read tests decoderEnded before it asks
      // again.
      if (rc == AVERROR_EOF) {
        decoderEnded = true;
        if (!resamplerFlushed) {
          resamplerFlushed = true;
          if (!Convert(nullptr)) return false;
        }
        return true;
      }
      if (rc != AVERROR(EAGAIN)) return Fail("decode error: " + AvError(rc));
      // After the drain request below, the decoder should give frames or report its end. Asking
      // for more input at that point would loop forever, so it counts as an error.
      if (demuxEnded) return Fail("decoder stalled");
      rc = av_read_frame(format, packet);
      if (rc == AVERROR_EOF) {
        demuxEnded = true;
        // A null packet asks the decoder to give out the frames it has delayed; without it the
        // last ones would be lost.
        avcodec_send_packet(codec, nullptr);
        continue;
      }
      if (rc < 0) return Fail("read error: " + AvError(rc));
      if (packet->stream_index == streamIndex) {
        rc = avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        // A damaged packet is skipped; the decoder goes on with the next one.
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) return Fail("decode error: " + AvError(rc));
      } else {
        av_packet_unref(packet);
      }
    }
  }

  // Gives the frame's position in 48 kHz frames, or -1 when it has no timestamp. With a time base
  // of 1/44100, a timestamp of 22050 becomes 24000.
  std::int64_t FrameStart() const {
    const std::int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return -1;
    const AVRational tb = format->streams[streamIndex]->time_base;
    return av_rescale_q(pts, tb, AVRational{1, AudioFormat::SampleRate});
  }

  void DropBeforeTarget(std::int64_t start) {
    if (discardUntil < 0) return;
    if (start < 0) {
      discardUntil = -1;
      return;
    }
    const std::int64_t drop = std::min<std::int64_t>(discardUntil - start, ConvertedFrames());
    if (drop > 0) convertedOffset += static_cast<std::size_t>(drop);
    discardUntil = -1;
  }

  // The buffer counts floats and the offset counts frames: 2048 stereo floats with an offset of
  // 500 leave 524 frames.
  std::int64_t ConvertedFrames() const {
    return static_cast<std::int64_t>(converted.size() / convertedChannels) - static_cast<std::int64_t>(convertedOffset);
  }
};

AudioDecoder::AudioDecoder(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
// Defined here, where Impl is a complete type, as unique_ptr needs for deleting it.
AudioDecoder::~AudioDecoder() = default;

// Only a fully opened Impl is wrapped, so the other methods use its format, codec and stream index
// without checking. `error` is written only on failure.
std::unique_ptr<AudioDecoder> AudioDecoder::Open(const std::filesystem::path& file, std::string& error) {
  auto impl = std::make_unique<Impl>();
  if (!impl->OpenFile(file)) {
    error = impl->error;
    return nullptr;
  }
  return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::move(impl)));
}

// Copies from the buffer and refills it until `frames` are written or the file ends. A decode
// error returns -1 even if this call had already copied some frames.
std::int64_t AudioDecoder::Read(float* out, std::int64_t frames) {
  Impl& d = *_impl;
  std::int64_t done = 0;
  while (done < frames) {
    if (d.ConvertedFrames() == 0) {
      d.converted.clear();
      d.convertedOffset = 0;
      // Tested only once the buffer is empty, so the flushed tail is handed out before the end is
      // reported.
      if (d.decoderEnded) break;
      if (!d.DecodeMore()) return -1;
      continue;
    }
    const std::int64_t n = std::min(frames - done, d.ConvertedFrames());
    const float* src = d.converted.data() + d.convertedOffset * d.convertedChannels;
    float* dst = out + done * AudioFormat::Channels;
    if (d.convertedChannels == 2) {
      std::memcpy(dst, src, static_cast<std::size_t>(n) * 2 * sizeof(float));
    } else {
      for (std::int64_t i = 0; i < n; ++i) dst[2 * i] = dst[2 * i + 1] = src[i];
    }
    d.convertedOffset += static_cast<std::size_t>(n);
    done += n;
  }
  return done;
}

bool AudioDecoder::Seek(std::int64_t frame) {
  Impl& d = *_impl;
  frame = std::max<std::int64_t>(frame, 0);
  const AVStream* stream = d.format->streams[d.streamIndex];
  const std::int64_t ts = av_rescale_q(frame, AVRational{1, AudioFormat::SampleRate}, stream->time_base);
  // The backward flag asks for a point at or before the target, so that decoding can run up to it.
  // The second call tries again with the target as the upper limit.
  int rc = av_seek_frame(d.format, d.streamIndex, ts, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) rc = avformat_seek_file(d.format, d.streamIndex, INT64_MIN, ts, ts, 0);
  if (rc < 0) return d.Fail("cannot seek: " + AvError(rc));
  // Drops the frames the decoder holds and takes it out of its drained state, so a file that was
  // read to the end can be read again.
  avcodec_flush_buffers(d.codec);
  d.converted.clear();
  d.convertedOffset = 0;
  d.demuxEnded = d.decoderEnded = d.resamplerFlushed = false;
  d.discardUntil = frame;
  return d.OpenResampler();
}

// Prefers the stream's own length, counted in its time base, to the container's, which is in
// microseconds: 90000000 there is 90 seconds.
double AudioDecoder::DurationSeconds() const {
  const AVStream* stream = _impl->format->streams[_impl->streamIndex];
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) return stream->duration * av_q2d(stream->time_base);
  if (_impl->format->duration != AV_NOPTS_VALUE && _impl->format->duration > 0)
    return static_cast<double>(_impl->format->duration) / AV_TIME_BASE;
  return -1;
}

int AudioDecoder::SourceChannels() const { return _impl->codec->ch_layout.nb_channels; }
int AudioDecoder::SourceSampleRate() const { return _impl->codec->sample_rate; }
const std::string& AudioDecoder::Error() const { return _impl->error; }

}  // namespace Engine
