#pragma once
// Decodes one local audio file with FFmpeg into the mixer's format (AudioFormat). Used on the
// main thread for short clips and on a stream's worker for long ones; one thread at a time.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Engine {

class AudioDecoder {
 public:
  // Only plain local files are opened (FFmpeg's protocol whitelist is "file").
  static std::unique_ptr<AudioDecoder> Open(const std::filesystem::path& file, std::string& error);
  ~AudioDecoder();
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  // Up to `frames` interleaved stereo frames; fewer only at the end of the file (0 = ended).
  // -1 on a decode error; Error() tells why.
  std::int64_t Read(float* out, std::int64_t frames);
  // Repositions so the next Read starts at this frame (mixer rate).
  bool Seek(std::int64_t frame);

  // From the container; negative when it does not say.
  double DurationSeconds() const;
  int SourceChannels() const;
  int SourceSampleRate() const;
  const std::string& Error() const;

 private:
  struct Impl;
  explicit AudioDecoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
