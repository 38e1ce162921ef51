#pragma once
// An output with no device: the caller pulls mixed frames when it wants them (tests, offline
// rendering), so the audio clock advances only by what was pulled. Streams are waited for, so
// nothing is lost to a worker that is behind.
#include "engine/audio/AudioOutput.h"

#include <cstdint>
#include <vector>

namespace Engine {

class NullAudioOutput final : public AudioOutput {
 public:
  explicit NullAudioOutput(AudioMixer& mixer);
  ~NullAudioOutput() override;

  // The next `frames` frames, interleaved stereo; silence once the mixer is gone.
  std::vector<float> Pull(std::int64_t frames);
  void Pull(float* out, std::int64_t frames);

 private:
  void DetachFromMixer() override { _mixer = nullptr; }
  AudioMixer* _mixer;
};

}  // namespace Engine
