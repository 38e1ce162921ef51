/*
 * Keeps five volumes, passes them to the mixer and plays named clips on pooled sources. Init sets
 * starting volumes and subscribes to the events through which settings changes arrive. The static
 * play calls go through Instance() to PlayOnPooledSource, which takes an object from the pool,
 * sets up its source and starts it. From then on the object's AudioListener hands it back; only
 * when the source or the clip is missing is it returned here at once.
 */
#include "core/sound/SoundManager.h"

#include "content/loader/AssetLoaderHandle.h"
#include "core/events/SoundEvents.h"
#include "core/keys/AssetKeys.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/settings/SettingsHolders.h"
#include "core/sound/AudioListener.h"
#include "core/sound/SoundKeys.h"
#include "core/utils/Depug.h"
#include "engine/audio/VolumeLaw.h"
#include "engine/tween/Tweens.h"

namespace Halfday {

float SoundManager::CalculateDecibel(float volume) { return Engine::VolumeToDecibels(volume); }

void SoundManager::Init() {
  MonoSingleton::Init();
  // The mixer and its groups are the platform's game mixer.
  _mixer = Engine::AudioMixer::Current();
  if (_mixer) {
    _musicMixerGroup = _mixer->FindGroup("Music");
    _sfxMixerGroup = _mixer->FindGroup("SFX");
    _voiceOverMixerGroup = _mixer->FindGroup("VoiceOver");
    _videoMixerGroup = _mixer->FindGroup("Video");
  } else {
    Engine::Log::Error("SoundManager: no audio mixer; volumes are kept but not heard");
  }
  // Starting values, in force until the settings record is applied or a volume event arrives. A
  // video source already bound ends up at (0.5 * 1.0) * (2.0 * 0.001) = 0.001.
  SetMasterVolume(0.001f);
  SetMusicValue(0.001f);
  SetSFXValue(0.001f);
  SetVoiceOverVolume(0.001f);
  SetVideoVolume(1.0f);

  // The handlers capture this, so each subscription is tied to the component with AddTo.
  SoundEvents::OnAudioSettingDataInit().Subscribe([this](Engine::Unit) { SetVolumeFormDataCenter(); }).AddTo(*this);
  SoundEvents::OnMasterVolumeChanged()
      .Subscribe([this](float v) {
        SetMasterVolume(v);
        SetVideoVolume(v);
      })
      .AddTo(*this);
  SoundEvents::OnMusicVolumeChanged().Subscribe([this](float v) { SetMusicValue(v); }).AddTo(*this);
  SoundEvents::OnSFXVolumeChanged().Subscribe([this](float v) { SetSFXValue(v); }).AddTo(*this);
  SoundEvents::OnVoiceOverVolumeChanged().Subscribe([this](float v) { SetVoiceOverVolume(v); }).AddTo(*this);
  // Dropping the kept clip along with its asset makes the next request look the name up afresh.
  AssetLoaderHandle::OnAssetRelease.Subscribe([this](const std::string& name) { _clips.Forget(name); }).AddTo(*this);
}

// The setters store the plain volume before calling this, so the getters stay right without a
// mixer; only the mixer sees decibels.
void SoundManager::SetParameter(std::string_view parameter, float volume) {
  if (_mixer) _mixer->SetFloat(parameter, CalculateDecibel(volume));
}

void SoundManager::SetMasterVolume(float volume) {
  _masterVolume = volume;
  SetParameter(MASTER_VOLUME, volume);
  // Master and video volume both feed the video source, so either setter has to refresh it.
  UpdateVideoSound();
}

void SoundManager::SetMusicValue(float volume) {
  _musicVolume = volume;
  SetParameter(MUSIC_VOLUME, volume);
}

void SoundManager::SetSFXValue(float volume) {
  _sfxVolume = volume;
  SetParameter(SFX_VOLUME, volume);
}

void SoundManager::SetVoiceOverVolume(float volume) {
  _voiceOverVolume = volume;
  SetParameter(VOICEOVER_VOLUME, volume);
}

void SoundManager::SetVideoVolume(float volume) {
  _videoVolume = volume;
  SetParameter(VIDEO_VOLUME, volume);
  UpdateVideoSound();
}

// The factors 0.5 and 2.0 cancel, leaving video times master: 0.5 and 0.5 give 0.25 * 1.0 = 0.25.
// An empty std::function throws when called, hence the first test; a null source is skipped.
void SoundManager::UpdateVideoSound() {
  if (!FindVideoAudioSource) return;
  if (auto source = FindVideoAudioSource()) source->SetVolume((0.5f * _videoVolume) * (2.0f * _masterVolume));
}

// Applies the saved record through the same setters as the volume events. When there is no record,
// the current volumes stay as they are.
void SoundManager::SetVolumeFormDataCenter() {
  auto center = PersistentDataCenter::Instance();
  auto holder = center ? center->AudioSettingData() : nullptr;
  if (!holder || !holder->Data) {
    Engine::Log::Error("SoundManager: no audio settings record to apply");
    return;
  }
  const AudioPersistentData& record = *holder->Data;
  SetMasterVolume(record.Master);
  SetMusicValue(record.BGM);
  SetSFXValue(record.SFX);
  SetVoiceOverVolume(record.VoiceOver);
  SetVideoVolume(record.Master);  // the video sound follows the master volume
}

std::shared_ptr<const Engine::AudioClip> SoundManager::FindClip(const std::string& name) {
  auto manager = Instance();
  return manager ? manager->_clips.Find(name) : nullptr;
}

void SoundManager::PlaySound(const std::string& clipName, Engine::Vector3 position, bool loop, float volume,
                             float fadeTime, SoundEnum kind) {
  Instance()->PlayOnPooledSource(clipName, position, loop, volume, fadeTime, kind);
}

void SoundManager::PlayOnPooledSource(const std::string& clipName, Engine::Vector3 position, bool loop,
                                      float volume, float fadeTime, SoundEnum kind) {
  Engine::Log::Info("Playsound {}", clipName);
  auto object = ObjectPoolManager::Instance()->Get(std::string(PrefabKey::AudioSource), RootName::Sound);
  if (!object) {
    Depug::LogColor("Not found AudioSource Gameobject in pool " + clipName, LogColors::Red);
    return;
  }
  auto source = object->GetComponent<Engine::AudioSource>();
  auto clip = _clips.Get(clipName);
  if (!source || !clip) {
    // Without a clip nothing would ever play, so the listener would never hand it back.
    if (!source) Engine::Log::Error("Sound: the pooled '{}' object has no audio source", PrefabKey::AudioSource);
    ObjectPoolManager::Instance()->ReturnToPool(object);
    return;
  }
  // Every kind other than SFX, UI included, goes to the music group.
  source->SetOutputGroup(kind == SoundEnum::SFX ? _sfxMixerGroup : _musicMixerGroup);
  source->SetClip(clip);
  source->SetLoop(loop);
  // A reused object may still carry the kind of its last sound, and the listener obeys a music
  // stop only when its kind is MUSIC.
  if (auto listener = object->GetComponent<AudioListener>()) listener->UpdateSoundType(kind);
  Engine::Tweens::Kill(source);  // a fade left from the object's last use
  // With a fade the source starts silent and climbs to the wanted volume: 0.6 with a fade time of
  // 1 runs from 0 to 0.6. The callbacks hold the source weakly, so once it is gone they read 0 and
  // set nothing.
  if (fadeTime > 0) {
    source->SetVolume(0.0f);
    std::weak_ptr<Engine::AudioSource> weak = source;
    Engine::Tweens::To<float>(
        [weak] { auto s = weak.lock(); return s ? s->Volume() : 0.0f; },
        [weak](float v) { if (auto s = weak.lock()) s->SetVolume(v); }, volume, fadeTime, source);
  } else {
    source->SetVolume(volume);
  }
  // A looped sound is remembered as the music source whatever its kind; a sound played once leaves
  // that reference alone.
  if (loop) {
    _musicSource = source;
    source->Play();
  } else {
    source->PlayOneShot(clip);
  }
  object->SetPosition(position);
}

void SoundManager::PlayOneShot(const std::string& clipName, Engine::Vector3 position) {
  PlaySound(clipName, position, false, Instance()->_sfxVolume, 0.0f, SoundEnum::SFX);
}

void SoundManager::PlayMusic(const std::string& clipName, Engine::Vector3, float) {
  // The stop must go out before the new track starts: published afterwards, it would also reach
  // the new source, which is marked MUSIC by then.
  SoundEvents::OnMusicStop().OnNext(Engine::Unit{});
  PlaySound(clipName, {}, true, Instance()->_musicVolume, 1.0f, SoundEnum::MUSIC);
}

void SoundManager::Update() {
  // _playAll is tested first, so while it is set the other two switches have no effect.
  if (_playAll) {
    PlayMusic(std::string(MusicKey::Ziririv));
    PlayOneShot(std::string(SFXKey::Jump));
  } else if (_isPlaying) {
    if (_isMusic) PlayMusic(std::string(MusicKey::Ziririv));
    else PlayOneShot(std::string(SFXKey::Jump));
  }
}

}  // namespace Halfday
