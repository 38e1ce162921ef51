/*
 * Keeps a voice source in step with the story clip's director. A delivered clip either starts at
 * once at the director's time or is marked pending until the director plays; a voice cut off by a
 * pause is marked held and resumes from where it stopped. The two flags are cleared together
 * whenever the clip, the director or the enabled state changes, so an old mark cannot start a new
 * voice.
 */
#include "story/subtitles/LocalizedAudio.h"

#include "core/events/SoundEvents.h"
#include "engine/kernel/Log.h"

namespace Halfday {

using Engine::Alive;

void LocalizedAudio::SetReferences(Engine::Ref<PlayableManager> playableManager, Engine::Ref<Engine::AudioSource> source,
                                   Engine::Ref<Engine::Localization::LocalizeAudioClipEvent> clips) {
  _playableManager = std::move(playableManager);
  _audioSource = std::move(source);
  _localizeAudioClipEvent = std::move(clips);
}

Engine::TimelineDirector* LocalizedAudio::Director() const {
  return Alive(_playableManager) ? _playableManager->Director() : nullptr;
}

void LocalizedAudio::FollowDirector() {
  Engine::TimelineDirector* director = Director();
  // Called on enable and for each delivered clip, so a director that appears or changes later is
  // picked up without subscribing twice to the same one.
  if (director == _followed) return;
  _directorSubscriptions.Clear();
  _followed = director;
  _startPending = _heldByPause = false;
  if (!director) return;
  _directorSubscriptions.Add(director->Paused().Subscribe([this](Engine::Unit) {
    // A voice that had already finished is not marked, so playing on does not restart it.
    if (!Alive(_audioSource) || !_audioSource->IsPlaying()) return;
    _audioSource->Pause();
    _heldByPause = true;
  }));
  _directorSubscriptions.Add(director->Played().Subscribe([this](Engine::Unit) {
    // A pending start comes first: that clip has not played yet and must be placed at the
    // director's time, not merely unpaused.
    if (_startPending) {
      _startPending = false;
      _heldByPause = false;
      StartAtDirectorTime();
    } else if (_heldByPause) {
      _heldByPause = false;
      if (Alive(_audioSource)) _audioSource->UnPause();
    }
  }));
  _directorSubscriptions.Add(director->Stopped().Subscribe([this](Engine::Unit) { _startPending = _heldByPause = false; }));
}

void LocalizedAudio::AudioEventChanged(std::shared_ptr<const Engine::AudioClip> clip) {
  if (!Alive(_audioSource)) return;
  FollowDirector();
  _audioSource->Stop();
  _audioSource->SetClip(std::move(clip));
  _startPending = _heldByPause = false;
  // A null clip ends here, with the old voice stopped and nothing pending.
  if (!_audioSource->Clip()) return;
  Engine::TimelineDirector* director = Director();
  // A director that reports Playing may still be inside its synchronised start, so that counts as
  // held too. With no director the voice starts right away, from 0.
  const bool held = director && (director->State() != Engine::PlayState::Playing ||
                                 (Alive(_playableManager) && _playableManager->IsStarting()));
  if (held) {
    _startPending = true;
    return;
  }
  StartAtDirectorTime();
}

void LocalizedAudio::StartAtDirectorTime() {
  if (!Alive(_audioSource) || !_audioSource->Clip()) return;
  Engine::TimelineDirector* director = Director();
  const double time = director ? director->Time() : 0.0;
  const auto& clip = *_audioSource->Clip();
  // With a 3 s voice clip, a director at 1.2 s starts the voice 1.2 s in; at 3 s or later nothing
  // plays.
  if (time >= clip.Length()) {
    Engine::Log::Warning("LocalizedAudio: the story clip is at {:.3f} s, past the end of voice clip '{}' ({:.3f} s); "
                         "nothing plays",
                         time, clip.Name(), clip.Length());
    _audioSource->Stop();
    return;
  }
  _audioSource->SetTime(time);
  _audioSource->Play();
}

void LocalizedAudio::StopVoice() {
  // Clearing the flags keeps the director's next play from bringing the stopped voice back.
  _startPending = _heldByPause = false;
  if (Alive(_audioSource)) _audioSource->Stop();
}

void LocalizedAudio::OnEnable() {
  // For the component's life, once per enable: stopping a stopped source changes nothing.
  SoundEvents::OnStopLocalizedAudio().Subscribe([this](float) { StopVoice(); }).AddTo(*this);
  FollowDirector();
  if (Alive(_localizeAudioClipEvent))
    _disposables.Add(_localizeAudioClipEvent->OnUpdateAsset.Subscribe(
        [this](const std::shared_ptr<const Engine::AudioClip>& clip) { AudioEventChanged(clip); }));
}

void LocalizedAudio::OnDisable() {
  _disposables.Clear();
  _directorSubscriptions.Clear();
  // Forgetting the director makes the next enable subscribe again; otherwise FollowDirector would
  // take it as followed and return early.
  _followed = nullptr;
  _startPending = _heldByPause = false;
}

}  // namespace Halfday
