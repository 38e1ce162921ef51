#pragma once
// The one sample format everything is mixed in: interleaved stereo float at 48 kHz. Clips are
// converted to it when decoded, so the mixing thread never resamples.
#include <cstdint>

namespace Engine::AudioFormat {

inline constexpr int SampleRate = 48000;
inline constexpr int Channels = 2;

inline double FramesToSeconds(std::int64_t frames) { return static_cast<double>(frames) / SampleRate; }
std::int64_t SecondsToFrames(double seconds);

}  // namespace Engine::AudioFormat
