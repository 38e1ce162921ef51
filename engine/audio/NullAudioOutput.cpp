/*
 * Registers with a mixer and turns each pull of at least one frame into a single offline mix, run
 * on the caller's thread.
 */
#include "engine/audio/NullAudioOutput.h"

#include "engine/audio/AudioMixer.h"

#include <algorithm>

namespace Engine {

NullAudioOutput::NullAudioOutput(AudioMixer& mixer) : _mixer(&mixer) { mixer.AttachOutput(*this); }

NullAudioOutput::~NullAudioOutput() {
  if (_mixer) _mixer->DetachOutput(*this);
}

std::vector<float> NullAudioOutput::Pull(std::int64_t frames) {
  // A negative count gives an empty buffer; 480 frames give 960 floats.
  std::vector<float> out(static_cast<std::size_t>(std::max<std::int64_t>(frames, 0)) * 2);
  Pull(out.data(), frames);
  return out;
}

void NullAudioOutput::Pull(float* out, std::int64_t frames) {
  if (frames <= 0) return;
  if (_mixer) {
    _mixer->Mix(out, frames, AudioMixer::Timing::Offline);
  } else {
    std::fill(out, out + frames * 2, 0.0f);
  }
}

}  // namespace Engine
