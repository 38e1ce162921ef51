#include "engine/audio/FrameClockedAudio.h"

#include "engine/audio/AudioFormat.h"
#include "engine/kernel/Runtime.h"

#include <cmath>

namespace Engine {

FrameClockedAudio::FrameClockedAudio(Runtime& runtime, AudioMixer& mixer)
    : _runtime(runtime), _output(mixer), _start(runtime.Time().UnscaledTime) {
  _hook = _runtime.AddHook(FrameHook::InputPoll, [this] { Pull(); });
}

FrameClockedAudio::~FrameClockedAudio() { _runtime.RemoveHook(_hook); }

void FrameClockedAudio::Pull() {
  // From the time since the start, not a sum of deltas, so rounding never drifts.
  const double seconds = _runtime.Time().UnscaledTime - _start;
  const auto due = static_cast<std::int64_t>(std::floor(seconds * AudioFormat::SampleRate + 1e-6));
  if (due <= _pulled) return;
  _output.Pull(due - _pulled);
  _pulled = due;
}

}  // namespace Engine
