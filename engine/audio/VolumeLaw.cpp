/*
 * Converts slider volume to decibels and decibels to linear gain, with NaN ending as silence both
 * ways.
 */
#include "engine/audio/VolumeLaw.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float VolumeToDecibels(float volume) {
  if (std::isnan(volume)) return SilentDecibels;
  const float v = std::clamp(volume, 0.0f, 1.0f);
  if (v > 0.0001f) return 20.0f * std::log10(v);
  return SilentDecibels;
}

float DecibelsToGain(float decibels) {
  if (std::isnan(decibels) || decibels <= SilentDecibels) return 0.0f;
  // -20 dB gives 0.1.
  return std::pow(10.0f, decibels / 20.0f);
}

}  // namespace Engine
