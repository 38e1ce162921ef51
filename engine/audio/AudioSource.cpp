/*
 * Runs one main voice and a list of one-shots for a component, and shares them with the mixing
 * thread through the mixer it is registered with. Play and PlayOneShot first attach to a mixer,
 * then build the voice without the lock, and take the lock only to put it in place. Voices that
 * are replaced or stopped are moved out under the lock and destroyed after it, so the mixing
 * thread does not wait for a stream to close. Finished voices are collected by RemoveFinished.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioMixer.h"
#include "engine/kernel/Log.h"

#include <algorithm>
#include <cmath>

namespace Engine {

AudioSource::~AudioSource() { Detach(); }

void AudioSource::OnDestroy() { Detach(); }

// Runs from OnDestroy and again from the destructor; the second time there are no voices and no
// mixer left, so it does nothing.
void AudioSource::Detach() {
  std::unique_ptr<AudioDetail::Voice> main;
  std::vector<std::unique_ptr<AudioDetail::Voice>> shots;
  {
    auto lock = LockVoices();
    main = std::move(_voices.Main);
    shots = std::move(_voices.OneShots);
    if (_voices.Mixer) _voices.Mixer->Unregister(_voices);
  }
}  // streams end here, outside the lock

// The mutex belongs to the mixer. Without one there is no mixing thread to keep out, and the
// returned lock owns nothing.
std::unique_lock<std::mutex> AudioSource::LockVoices() const {
  if (!_voices.Mixer) return {};
  return _voices.Mixer->Lock();
}

bool AudioSource::Attach(AudioMixerGroup* group) {
  AudioMixer* target = group ? &group->Mixer() : AudioMixer::Current();
  // The old mixer's lock is released before the new one's is taken, so the two are never held
  // together. Unregister clears _voices.Group, but `group` is a copy and is stored again below.
  if (_voices.Mixer && _voices.Mixer != target) {
    auto lock = _voices.Mixer->Lock();
    _voices.Mixer->Unregister(_voices);
  }
  if (!target) {
    _voices.Group = nullptr;
    return false;
  }
  auto lock = target->Lock();
  target->Register(_voices);
  _voices.Group = group;
  // Covers a volume that was set while the source had no mixer.
  _voices.Volume = _volume;
  return true;
}

void AudioSource::SetLoop(bool loop) {
  _loop = loop;
  auto lock = LockVoices();
  if (!_voices.Main) return;
  _voices.Main->Loop = loop;
  if (_voices.Main->Stream) _voices.Main->Stream->SetLoop(loop);
}

void AudioSource::SetVolume(float volume) {
  _volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  auto lock = LockVoices();
  _voices.Volume = _volume;
}

void AudioSource::SetOutputGroup(AudioMixerGroup* group) {
  if (_voices.Mixer || group) Attach(group);
}

// Needs a non-null clip and is called without the lock, since opening a stream can take time. The
// voice shares ownership of the clip, so SetClip cannot free samples that are still being mixed.
// Returns null after logging if the stream does not open.
std::unique_ptr<AudioDetail::Voice> AudioSource::MakeVoice(std::shared_ptr<const AudioClip> clip, bool loop,
                                                           std::int64_t start) {
  auto voice = std::make_unique<AudioDetail::Voice>();
  voice->Loop = loop;
  if (clip->IsStreamed()) {
    std::string error;
    voice->Stream = AudioStream::Open(*clip, loop, start, error);
    if (!voice->Stream) {
      Log::Error("Audio clip '{}' cannot be streamed: {}", clip->Name(), error);
      return nullptr;
    }
  } else {
    voice->Position = start;
  }
  voice->Clip = std::move(clip);
  return voice;
}

void AudioSource::Play() {
  if (!_clip) {
    Log::Warning("Audio source: Play without a clip");
    return;
  }
  {
    // A paused clip that has not ended just goes on from where it was; _startFrame is left alone.
    auto lock = LockVoices();
    if (_voices.Paused && _voices.Main && !_voices.Main->Finished) {
      _voices.Paused = false;
      return;
    }
  }
  if (!Attach(_voices.Group)) {
    Log::Error("Audio source: no audio mixer to play '{}' on", _clip->Name());
    return;
  }
  auto voice = MakeVoice(_clip, _loop, _startFrame);
  if (!voice) return;
  // Cleared only once the voice exists, so a failed open keeps the chosen start time. The next
  // Play begins at 0 unless SetTime is called again.
  _startFrame = 0;
  {
    auto lock = LockVoices();
    std::swap(_voices.Main, voice);
    _voices.Paused = false;
  }
}  // the replaced voice ends here, outside the lock

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
  if (!clip) {
    Log::Warning("Audio source: PlayOneShot without a clip");
    return;
  }
  if (!Attach(_voices.Group)) {
    Log::Error("Audio source: no audio mixer to play '{}' on", clip->Name());
    return;
  }
  // Clears out ended shots first, so that repeated calls do not pile them up between updates.
  RemoveFinished();
  auto voice = MakeVoice(std::move(clip), false, 0);
  if (!voice) return;
  // There is no upper limit: 2 doubles the level. A negative scale or NaN gives silence.
  voice->VolumeScale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
  auto lock = LockVoices();
  _voices.OneShots.push_back(std::move(voice));
}

void AudioSource::Stop() {
  RemoveFinished();  // a stream that broke off is told, though its object goes before its update
  _startFrame = 0;
  std::unique_ptr<AudioDetail::Voice> main;
  std::vector<std::unique_ptr<AudioDetail::Voice>> shots;
  auto lock = LockVoices();
  main = std::move(_voices.Main);
  shots = std::move(_voices.OneShots);
  _voices.OneShots.clear();
  _voices.Paused = false;
}  // the lock ends before the voices (and their streams)

void AudioSource::Pause() {
  auto lock = LockVoices();
  _voices.Paused = true;
}

void AudioSource::UnPause() {
  auto lock = LockVoices();
  _voices.Paused = false;
}

bool AudioSource::IsPlaying() const {
  auto lock = LockVoices();
  if (_voices.Paused) return false;
  if (_voices.Main && !_voices.Main->Finished) return true;
  return std::any_of(_voices.OneShots.begin(), _voices.OneShots.end(), [](auto& v) { return !v->Finished; });
}

bool AudioSource::IsPaused() const {
  auto lock = LockVoices();
  return _voices.Paused;
}

// Moves ended voices out under the lock, then logs and destroys them after it is released. With no
// mixer it returns at once, as nothing is being mixed that could end.
void AudioSource::RemoveFinished() {
  std::vector<std::unique_ptr<AudioDetail::Voice>> done;
  auto lock = LockVoices();
  if (!lock.owns_lock()) return;
  for (auto& shot : _voices.OneShots) {
    if (shot->Finished) done.push_back(std::move(shot));
  }
  std::erase(_voices.OneShots, nullptr);
  if (_voices.Main && _voices.Main->Finished) done.push_back(std::move(_voices.Main));
  lock.unlock();
  for (const auto& voice : done) {
    // A stream that broke off mid-clip ended early; say why.
    if (!voice->Stream) continue;
    if (const std::string error = voice->Stream->WorkerError(); !error.empty())
      Log::Error("Audio clip '{}' stopped early: {}", voice->Clip->Name(), error);
  }
}

// Reports the running voice's position, or with no main voice the time the next Play will start
// from.
double AudioSource::Time() const {
  auto lock = LockVoices();
  if (_voices.Main && !_voices.Main->Finished) return AudioFormat::FramesToSeconds(_voices.Main->CurrentFrame());
  if (_voices.Main) return 0.0;
  return AudioFormat::FramesToSeconds(_startFrame);
}

void AudioSource::SetTime(double seconds) {
  const std::int64_t frame = AudioFormat::SecondsToFrames(seconds);
  const std::shared_ptr<const AudioClip> clip = _clip;
  // A clip that reports no length is never taken as past its end. With 72000 frames, 1.5 seconds
  // is frame 72000 and already counts as the end.
  const bool pastEnd = clip && clip->Frames() > 0 && frame >= clip->Frames();
  if (pastEnd) {
    Log::Warning("Audio source: time {:.3f} s is at or past the end of '{}' ({:.3f} s); stopped", seconds,
                 clip->Name(), clip->Length());
    // Called before the lock below is taken, because Stop locks the same mutex, which is not
    // recursive.
    Stop();
    return;
  }
  auto lock = LockVoices();
  // With nothing running, the position is kept for the next Play. A running voice, paused or not,
  // is moved directly.
  if (!_voices.Main || _voices.Main->Finished) {
    _startFrame = frame;
    return;
  }
  if (_voices.Main->Stream) {
    _voices.Main->Stream->Seek(frame);
  } else {
    _voices.Main->Position = frame;
  }
}

void RegisterAudioComponents() { ComponentRegistry::Global().Register<AudioSource>(); }

}  // namespace Engine
