#pragma once
// Our mixer: groups in a tree under "Master", each with a level in decibels that can be exposed
// as a named parameter; audio sources sound through one group. Mix() runs on the output's
// thread; everything else on the main thread. Both sides share one short lock (the mixing
// thread holds it for one block of frames, the main thread for a field or two).
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioVoice.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AudioMixer;

class AudioMixerGroup {
 public:
  const std::string& Name() const { return _name; }
  AudioMixerGroup* Parent() const { return _parent; }
  AudioMixer& Mixer() const { return *_mixer; }

 private:
  friend class AudioMixer;
  AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent)
      : _mixer(&mixer), _name(std::move(name)), _parent(parent) {}
  AudioMixer* _mixer;
  std::string _name;
  AudioMixerGroup* _parent;
  float _decibels = 0.0f;
  float _gain = 1.0f;
};

class AudioMixer {
 public:
  // Group and parameter names of the game's mixer.
  static constexpr std::string_view MasterVolume = "MasterVolume";
  static constexpr std::string_view MusicVolume = "MusicVolume";
  static constexpr std::string_view SFXVolume = "SFXVolume";
  static constexpr std::string_view VoiceOverVolume = "VoiceOverVolume";
  static constexpr std::string_view VideoVolume = "VideoVolume";

  // Only the "Master" group, its level exposed as "MasterVolume". The oldest live mixer is the
  // current one: sources without an output group sound through its master.
  AudioMixer();
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // The game's layout: "Music", "SFX", "VoiceOver" and "Video" under "Master", each level
  // exposed under the names above.
  static std::unique_ptr<AudioMixer> CreateGameMixer();
  static AudioMixer* Current();

  AudioMixerGroup& Master() { return *_groups.front(); }
  AudioMixerGroup& AddGroup(std::string name, AudioMixerGroup& parent);
  AudioMixerGroup* FindGroup(std::string_view name) const;
  void ExposeVolume(std::string parameter, AudioMixerGroup& group);

  // Exposed parameters, in decibels, clamped to [-80, 20]; -80 is silence. False (and a
  // logged error) for an unknown name or a NaN value.
  bool SetFloat(std::string_view parameter, float decibels);
  bool GetFloat(std::string_view parameter, float& decibels) const;

  // Output thread: mixes the next `frames` frames into `out` (interleaved stereo, overwritten).
  // A device mixes in real time: a stream whose worker is behind gives silence. Offline
  // rendering waits for the worker instead, so every frame is heard.
  enum class Timing { RealTime, Offline };
  void Mix(float* out, std::int64_t frames, Timing timing = Timing::RealTime);
  // The audio clock: frames mixed so far, and in seconds. Monotonic; any thread.
  std::int64_t FramesMixed() const { return _framesMixed.load(std::memory_order_acquire); }
  double DspTime() const;

  void AttachOutput(AudioOutput& output);
  void DetachOutput(AudioOutput& output);

 private:
  friend class AudioSource;
  std::unique_lock<std::mutex> Lock() const { return std::unique_lock(_lock); }
  // Under the lock.
  void Register(AudioDetail::SourceVoices& voices);
  void Unregister(AudioDetail::SourceVoices& voices);
  void MixBlock(float* out, std::int64_t frames, Timing timing);
  float GainOf(const AudioMixerGroup* group) const;
  void MixVoice(AudioDetail::Voice& voice, float* out, std::int64_t frames, float gain, Timing timing);

  mutable std::mutex _lock;
  std::vector<std::unique_ptr<AudioMixerGroup>> _groups;
  std::map<std::string, AudioMixerGroup*, std::less<>> _parameters;
  std::vector<AudioDetail::SourceVoices*> _sources;
  std::vector<AudioOutput*> _outputs;
  std::vector<float> _scratch;  // one block of a stream, sized once
  std::atomic<std::int64_t> _framesMixed{0};
};

}  // namespace Engine
