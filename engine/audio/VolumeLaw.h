#pragma once
// The game's volume law: a 0..1 slider value to a mixer level in decibels, with a floor that
// the mixer treats as silence.
namespace Engine {

inline constexpr float SilentDecibels = -80.0f;

// v is clamped to [0, 1]; above 0.0001 gives 20·log10(v), at or below gives -80 dB.
float VolumeToDecibels(float volume);

// The linear gain of a mixer level; the floor (-80 dB) and below are exact silence.
float DecibelsToGain(float decibels);

}  // namespace Engine
