#pragma once
// The localized voice: each clip the voice entry delivers is played from the story clip's
// current time, so the line starts in step with the picture. While the story clip is paused (or
// held by its synchronised start) the voice waits and starts or resumes with it. A position past
// the voice clip's end plays nothing (a warning names the clip). OnStopLocalizedAudio stops it.
#include "engine/audio/AudioSource.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/localization/LocalizeComponents.h"
#include "engine/reactive/Disposable.h"
#include "story/playback/PlayableManager.h"

#include <memory>

namespace Halfday {

class LocalizedAudio : public Engine::Component {
  HALFDAY_COMPONENT(LocalizedAudio, "Halfday::LocalizedAudio")

 public:
  static void DescribeFields(Engine::FieldList<LocalizedAudio>& f) {
    f.Add("_playableManager", &LocalizedAudio::_playableManager);
    f.Add("_audioSource", &LocalizedAudio::_audioSource);
    f.Add("_LocalizeAudioClipEvent", &LocalizedAudio::_localizeAudioClipEvent);
  }

  void SetReferences(Engine::Ref<PlayableManager> playableManager, Engine::Ref<Engine::AudioSource> source,
                     Engine::Ref<Engine::Localization::LocalizeAudioClipEvent> clips);

  // The voice source takes the clip and plays it from the director's current time.
  void AudioEventChanged(std::shared_ptr<const Engine::AudioClip> clip);
  // Whether a delivered clip waits for the director to play.
  bool IsStartPending() const { return _startPending; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::TimelineDirector* Director() const;
  // Subscribes to the director's transport when it is not the one followed already.
  void FollowDirector();
  void StartAtDirectorTime();
  void StopVoice();

  Engine::Ref<PlayableManager> _playableManager;
  Engine::Ref<Engine::AudioSource> _audioSource;
  Engine::Ref<Engine::Localization::LocalizeAudioClipEvent> _localizeAudioClipEvent;
  Engine::DisposableList _disposables;
  Engine::DisposableList _directorSubscriptions;
  const Engine::TimelineDirector* _followed = nullptr;
  bool _startPending = false;
  bool _heldByPause = false;
};

}  // namespace Halfday
