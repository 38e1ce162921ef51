#pragma once
// The game's sound: the mixer's five volume parameters by the volume law, the stored volumes
// applied when the audio record is ready and whenever a volume changes, and named clips played
// on pooled "AudioSource" objects (music looping in the music group, effects once in the
// effects group). Lives for the whole run.
#include "core/keys/Enums.h"
#include "core/singletons/MonoSingleton.h"
#include "core/sound/SoundClips.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Math.h"

#include <functional>
#include <string>
#include <string_view>

namespace Halfday {

class SoundManager : public MonoSingleton<SoundManager> {
  HALFDAY_COMPONENT(SoundManager, "Halfday::SoundManager")

 public:
  static constexpr std::string_view MASTER_VOLUME = Engine::AudioMixer::MasterVolume;
  static constexpr std::string_view MUSIC_VOLUME = Engine::AudioMixer::MusicVolume;
  static constexpr std::string_view SFX_VOLUME = Engine::AudioMixer::SFXVolume;
  static constexpr std::string_view VOICEOVER_VOLUME = Engine::AudioMixer::VoiceOverVolume;
  static constexpr std::string_view VIDEO_VOLUME = Engine::AudioMixer::VideoVolume;

  static void DescribeFields(Engine::FieldList<SoundManager>& f) {
    f.Add("isPlaying", &SoundManager::_isPlaying);
    f.Add("isMusic", &SoundManager::_isMusic);
    f.Add("playAll", &SoundManager::_playAll);
  }

  // The clip player's "AudioSource" binding (the first live clip player's), or none. The
  // timeline layer sets it; until then the video sound volume is left alone.
  static inline std::function<Engine::Ref<Engine::AudioSource>()> FindVideoAudioSource;

  Engine::AudioMixer* Mixer() const { return _mixer; }
  Engine::AudioMixerGroup* MusicMixerGroup() const { return _musicMixerGroup; }
  Engine::AudioMixerGroup* SFXMixerGroup() const { return _sfxMixerGroup; }
  Engine::AudioMixerGroup* VoiceOverMixerGroup() const { return _voiceOverMixerGroup; }
  Engine::AudioMixerGroup* VideoMixerGroup() const { return _videoMixerGroup; }

  // The last values given, unclamped.
  float MasterVolume() const { return _masterVolume; }
  float MusicVolume() const { return _musicVolume; }
  float SFXVolume() const { return _sfxVolume; }
  float VoiceOverVolume() const { return _voiceOverVolume; }
  float VideoVolume() const { return _videoVolume; }

  void SetMasterVolume(float volume);
  void SetMusicValue(float volume);
  void SetSFXValue(float volume);
  void SetVoiceOverVolume(float volume);
  void SetVideoVolume(float volume);
  void SetVolumeFormDataCenter();
  static float CalculateDecibel(float volume);

  // A named clip as the sound manager plays it (the loader's, else the made media's); null,
  // quietly, when there is none. The clips' audio tracks look their sounds up here.
  static std::shared_ptr<const Engine::AudioClip> FindClip(const std::string& name);

  static void PlaySound(const std::string& clipName, Engine::Vector3 position, bool loop, float volume, float fadeTime,
                        SoundEnum kind);
  static void PlayOneShot(const std::string& clipName, Engine::Vector3 position = {});
  static void PlayMusic(const std::string& clipName, Engine::Vector3 position = {}, float fadeTime = 0);

  // Toggles the test switch.
  void Play() { _isPlaying = !_isPlaying; }
  const Engine::Ref<Engine::AudioSource>& MusicSource() const { return _musicSource; }

 protected:
  void Init() override;
  void Update() override;

 private:
  void SetParameter(std::string_view parameter, float volume);
  void UpdateVideoSound();
  void PlayOnPooledSource(const std::string& clipName, Engine::Vector3 position, bool loop, float volume,
                          float fadeTime, SoundEnum kind);

  Engine::AudioMixer* _mixer = nullptr;
  Engine::AudioMixerGroup* _musicMixerGroup = nullptr;
  Engine::AudioMixerGroup* _sfxMixerGroup = nullptr;
  Engine::AudioMixerGroup* _voiceOverMixerGroup = nullptr;
  Engine::AudioMixerGroup* _videoMixerGroup = nullptr;
  float _masterVolume = 0, _musicVolume = 0, _sfxVolume = 0, _voiceOverVolume = 0, _videoVolume = 0;
  Engine::Ref<Engine::AudioSource> _musicSource;
  SoundClips _clips;
  bool _isPlaying = false;
  bool _isMusic = false;
  bool _playAll = false;
};

}  // namespace Halfday
