#pragma once
// A sound asset. Short clips are decoded whole into the mixer's format when loaded; long ones
// are streamed: each playing instance decodes on its own worker (see AudioStream).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class AudioClipLoadMode { Auto, DecodeWhole, Stream };

struct AudioClipOptions {
  AudioClipLoadMode Mode = AudioClipLoadMode::Auto;
  // Auto streams a clip longer than this, or one whose length the file does not say.
  double StreamLongerThanSeconds = 10.0;
  // Stream mode only: the file is not opened by the load; the stream's own worker opens and
  // checks it when the clip plays, and a fault ends that voice with a logged error. The clip's
  // length and source format stay unknown (0), so this suits sounds nothing times, such as looped music: the
  // frame that starts one then opens no decoder.
  bool OpenWhenPlayed = false;
};

class AudioClip {
 public:
  // Null and a logged error when the file is missing, holds no audio or does not decode;
  // `error` (when given) gets the reason.
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, std::string name,
                                         const AudioClipOptions& options = {}, std::string* error = nullptr);
  // A file named relative to a folder (the assets or the data folder); names that leave the
  // folder are refused.
  static std::shared_ptr<AudioClip> LoadFromFolder(const std::filesystem::path& folder, std::string_view relative,
                                                   const AudioClipOptions& options = {}, std::string* error = nullptr);
  // A clip from samples already in the mixer's format (interleaved stereo, 48 kHz).
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> interleavedStereo);

  const std::string& Name() const { return _name; }
  double Length() const;  // seconds
  std::int64_t Frames() const { return _frames; }
  // Of the file the clip came from.
  int Channels() const { return _channels; }
  int Frequency() const { return _frequency; }
  bool IsStreamed() const { return _streamed; }
  const std::filesystem::path& File() const { return _file; }
  // Decoded clips only: interleaved stereo at the mixer's rate.
  const std::vector<float>& Samples() const { return _samples; }

 private:
  AudioClip() = default;
  std::string _name;
  std::filesystem::path _file;
  std::vector<float> _samples;
  std::int64_t _frames = 0;
  int _channels = 2;
  int _frequency = 0;
  bool _streamed = false;
};

}  // namespace Engine
