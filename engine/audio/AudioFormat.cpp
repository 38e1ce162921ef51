/*
 * Turns seconds into the nearest frame count at 48 kHz: 0.5 gives 24000.
 */
#include "engine/audio/AudioFormat.h"

#include <cmath>

namespace Engine::AudioFormat {

std::int64_t SecondsToFrames(double seconds) {
  if (!(seconds > 0)) return 0;  // also NaN
  return static_cast<std::int64_t>(std::llround(seconds * SampleRate));
}

}  // namespace Engine::AudioFormat
