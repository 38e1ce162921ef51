#pragma once
// A mixer with no sound device, pulled by the frame clock: at each input poll it mixes as many
// frames as the unscaled time since its start covers and it has not mixed yet, so the audio clock
// keeps the frame clock's time, virtual or real. Headless play runs its mixer on it.
#include "engine/audio/NullAudioOutput.h"

#include <cstdint>

namespace Engine {

class AudioMixer;
class Runtime;

class FrameClockedAudio {
 public:
  FrameClockedAudio(Runtime& runtime, AudioMixer& mixer);
  ~FrameClockedAudio();
  FrameClockedAudio(const FrameClockedAudio&) = delete;
  FrameClockedAudio& operator=(const FrameClockedAudio&) = delete;

  std::int64_t FramesPulled() const { return _pulled; }

 private:
  void Pull();

  Runtime& _runtime;
  NullAudioOutput _output;
  int _hook = -1;
  double _start;
  std::int64_t _pulled = 0;
};

}  // namespace Engine
