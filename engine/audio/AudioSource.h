#pragma once
// A component that plays clips through the mixer: its own clip (play, pause, loop, time) and
// any number of one-shots on top. IsPlaying() is true while either sounds. Disabling the
// component stops it. Main thread only.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioVoice.h"
#include "engine/kernel/ComponentRegistry.h"

#include <memory>
#include <mutex>

namespace Engine {

class AudioMixer;
class AudioMixerGroup;

class AudioSource : public Component {
  HALFDAY_COMPONENT(AudioSource, "Engine.AudioSource")

 public:
  // Scene data and clones carry the loop flag and the volume; the clip and the group are set
  // by code (they live in the content system and the mixer).
  static void DescribeFields(FieldList<AudioSource>& f) {
    f.Add("loop", &AudioSource::_loop);
    f.Add("volume", &AudioSource::_volume);
  }
  ~AudioSource() override;

  void SetClip(std::shared_ptr<const AudioClip> clip) { _clip = std::move(clip); }
  const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
  void SetLoop(bool loop);
  bool Loop() const { return _loop; }
  // Clamped to [0, 1]; NaN is 0.
  void SetVolume(float volume);
  float Volume() const { return _volume; }
  // Null: the current mixer's master.
  void SetOutputGroup(AudioMixerGroup* group);
  // Null also once the group's mixer is gone.
  AudioMixerGroup* OutputGroup() const { return _voices.Group; }

  // Starts the clip from the time set (0 unless SetTime was called); resumes when paused.
  void Play();
  // Plays `clip` once over whatever already sounds, at Volume() × `volumeScale`.
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
  // Stops the clip and the one-shots.
  void Stop();
  void Pause();
  void UnPause();
  bool IsPlaying() const;
  bool IsPaused() const;

  // Seconds into the clip. Setting at or past its length stops it (with a warning).
  double Time() const;
  void SetTime(double seconds);

  void Wake() override { SetVolume(_volume); }
  void Update() override { RemoveFinished(); }
  void OnDisable() override { Stop(); }
  void OnDestroy() override;

 private:
  // Registers with the mixer of `group` (null: the current mixer); false when there is none.
  bool Attach(AudioMixerGroup* group);
  std::unique_lock<std::mutex> LockVoices() const;
  std::unique_ptr<AudioDetail::Voice> MakeVoice(std::shared_ptr<const AudioClip> clip, bool loop, std::int64_t start);
  void RemoveFinished();
  void Detach();

  std::shared_ptr<const AudioClip> _clip;
  float _volume = 1.0f;
  bool _loop = false;
  std::int64_t _startFrame = 0;
  AudioDetail::SourceVoices _voices;
};

// Registers the audio source for scene data.
void RegisterAudioComponents();

}  // namespace Engine
