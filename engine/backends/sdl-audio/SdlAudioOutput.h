#pragma once
// The device output: SDL2 pulls from the mixer on its own audio thread. SDL stays inside the
// .cpp, so game code only sees AudioOutput.
#include "engine/audio/AudioOutput.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

class SdlAudioOutput final : public AudioOutput {
 public:
  struct Options {
    int BufferFrames = 512;  // about 10.7 ms at 48 kHz
  };
  // Opens the default device (SDL_AUDIODRIVER picks the driver) and starts mixing; null with
  // `error` set when no device opens.
  static std::unique_ptr<SdlAudioOutput> Open(AudioMixer& mixer, std::string& error, Options options);
  static std::unique_ptr<SdlAudioOutput> Open(AudioMixer& mixer, std::string& error) {
    return Open(mixer, error, Options{});
  }
  ~SdlAudioOutput() override;

  const std::string& DriverName() const { return _driver; }
  int BufferFrames() const { return _bufferFrames; }

 private:
  SdlAudioOutput() = default;
  void DetachFromMixer() override;
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  AudioMixer* _mixer = nullptr;
  std::uint32_t _device = 0;
  std::string _driver;
  int _bufferFrames = 0;
};

}  // namespace Engine
