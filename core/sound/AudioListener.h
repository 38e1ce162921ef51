#pragma once
// The game's component on each pooled "AudioSource" object (not an engine listener): it hands
// the object back to its pool the first time its sound ends after it had started, and stops
// music when the music is told to stop.
#include "core/keys/Enums.h"
#include "engine/audio/AudioSource.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"

#include <cstdint>

namespace Halfday {

class ReturnToPool;

enum class AudioState : std::int32_t { Playing = 0, Stopped = 1, Paused = 2 };

class AudioListener : public Engine::Component {
  HALFDAY_COMPONENT(AudioListener, "Halfday::AudioListener")

 public:
  void UpdateSoundType(SoundEnum kind) { _soundEnum = kind; }
  void Reset() { _state = AudioState::Stopped; }
  SoundEnum SoundType() const { return _soundEnum; }
  AudioState State() const { return _state; }

 protected:
  void Wake() override;
  void FirstFrame() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void TakeComponents();
  void OnPlayingChanged(bool playing);
  void OnMusicStop();

  Engine::Ref<Engine::AudioSource> _audioSource;
  Engine::Ref<ReturnToPool> _returnToPool;
  Engine::Disposable _observIsPlaying;
  SoundEnum _soundEnum = SoundEnum::SFX;
  AudioState _state = AudioState::Stopped;
  Engine::DisposableList _iDisposables;
};

}  // namespace Halfday
