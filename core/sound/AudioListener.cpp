/*
 * Watches one audio source while enabled and turns the end of its playback into a release to the
 * pool. OnEnable starts the watch, OnPlayingChanged tracks the state and OnDisable ends both
 * subscriptions. A music stop takes the same path: the source is stopped, and the watch then sees
 * playback end.
 */
#include "core/sound/AudioListener.h"

#include "core/events/SoundEvents.h"
#include "core/pools/ReturnToPool.h"
#include "engine/reactive/FrameSources.h"

namespace Halfday {

void AudioListener::TakeComponents() {
  _audioSource = GetComponent<Engine::AudioSource>();
  _returnToPool = GetComponent<ReturnToPool>();
}

void AudioListener::Wake() { TakeComponents(); }

// The pool adds its return component after the object was made, so look again.
void AudioListener::FirstFrame() { TakeComponents(); }

void AudioListener::OnEnable() {
  _observIsPlaying.Dispose();
  // Held weakly, so the watch does not keep the source alive; a source that is gone reads as not
  // playing.
  std::weak_ptr<Engine::AudioSource> source = _audioSource;
  _observIsPlaying = Engine::ObserveEveryValueChanged([source] {
                       auto s = source.lock();
                       return s && s->IsPlaying();
                     })
                         .Subscribe([this](bool playing) { OnPlayingChanged(playing); });
  _observIsPlaying.AddTo(_iDisposables);
  SoundEvents::OnMusicStop().Subscribe([this](Engine::Unit) { OnMusicStop(); }).AddTo(_iDisposables);
}

void AudioListener::OnDisable() {
  _iDisposables.Clear();
  _observIsPlaying.Dispose();
}

void AudioListener::OnPlayingChanged(bool playing) {
  // Only a change from Playing to not playing releases the object; a false report while already
  // Stopped releases nothing.
  if (_state == AudioState::Playing && !playing) {
    _state = AudioState::Stopped;
    if (!_returnToPool) _returnToPool = GetComponent<ReturnToPool>();
    if (_returnToPool) _returnToPool->Release();
  }
  _state = playing ? AudioState::Playing : AudioState::Stopped;
}

void AudioListener::OnMusicStop() {
  Engine::Log::Info("OnMusicStop Call");
  if (_soundEnum == SoundEnum::MUSIC && _audioSource) _audioSource->Stop();
}

}  // namespace Halfday
