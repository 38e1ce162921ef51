#pragma once
// What the mixer sees of an audio source: its clip instances and its settings. Written by the
// main thread and read by the mixing thread, both under the mixer's lock.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioStream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class AudioMixer;
class AudioMixerGroup;

namespace AudioDetail {

// One sounding clip: the source's own clip or a one-shot.
struct Voice {
  std::shared_ptr<const AudioClip> Clip;
  std::unique_ptr<AudioStream> Stream;  // streamed clips only
  std::int64_t Position = 0;            // frames; decoded clips only (a stream keeps its own)
  float VolumeScale = 1.0f;
  bool Loop = false;
  bool Finished = false;  // set by the mixing thread; the main thread removes the voice

  std::int64_t CurrentFrame() const { return Stream ? Stream->Position() : Position; }
};

struct SourceVoices {
  AudioMixer* Mixer = nullptr;          // where it is registered; null when none
  AudioMixerGroup* Group = nullptr;     // null: the mixer's master
  float Volume = 1.0f;
  bool Paused = false;
  std::unique_ptr<Voice> Main;
  std::vector<std::unique_ptr<Voice>> OneShots;
};

}  // namespace AudioDetail
}  // namespace Engine
