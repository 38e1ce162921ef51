/*
 * Plays a timeline clip's sound on the audio source bound to its track. The asset, read from JSON,
 * looks its sound up through the director and creates a behaviour holding it. OnPlay claims the
 * source and starts it at the clip's local time; ProcessFrame then corrects volume and drift, and
 * OnPause or OnDestroy silences it. After OnPlay, the source is reached through Owned(), so one
 * that died or was given another sound is left alone.
 */
#include "engine/timeline/AudioTrack.h"

#include "engine/audio/AudioSource.h"
#include "engine/kernel/Log.h"
#include "engine/timeline/JsonFields.h"
#include "engine/timeline/TimelineDirector.h"

#include <cmath>

namespace Engine {

namespace {

// In seconds. A source 0.05 s off is left running, since each correction is a jump in the sound;
// one 0.2 s off is moved.
constexpr double DriftTolerance = 0.1;

class AudioClipBehaviour final : public ClipBehaviour {
 public:
  AudioClipBehaviour(std::shared_ptr<const AudioClip> clip, bool loop, float volume)
      : _clip(std::move(clip)), _loop(loop), _volume(volume) {}

  void OnPlay(const ClipFrame& frame) override {
    if (frame.Info.Type != FrameType::Playback) return;
    auto source = frame.Binding.As<AudioSource>();
    if (!source) return;
    double at = 0;
    // Checked before the source is touched, so a clip with nothing left to play doesn't disturb
    // what the source is doing.
    if (AtClipEnd(frame) || !ClipTime(frame.LocalTime, at)) return;
    if (source->Clip() != _clip) {
      source->Stop();
      source->SetClip(_clip);
    }
    source->SetLoop(_loop);
    source->SetVolume(_volume * frame.Weight);
    source->SetTime(at);
    source->Play();
    // Set only once playback has started; until then the other callbacks find no source and do
    // nothing.
    _source = source;
  }

  void ProcessFrame(const ClipFrame& frame) override {
    if (frame.Info.Type != FrameType::Playback) return;
    auto source = Owned();
    if (!source) return;
    if (AtClipEnd(frame)) {
      // Held at the timeline's end: the sound past the clip is not part of it.
      source->Stop();
      _source.reset();
      return;
    }
    source->SetVolume(_volume * frame.Weight);
    double at = 0;
    // A source that is not playing is not repositioned or restarted here.
    if (!ClipTime(frame.LocalTime, at) || !source->IsPlaying()) return;
    if (std::fabs(source->Time() - at) > DriftTolerance) source->SetTime(at);
  }

  void OnPause(const ClipFrame& frame) override {
    auto source = Owned();
    if (!source) return;
    // With the director still running, the clip itself has ended, so the source is stopped and
    // released. Otherwise the director is pausing or stopping: the source is kept, so that OnPlay
    // can resume it or OnDestroy stop it.
    if (frame.Info.DirectorPlaying) {
      source->Stop();
      _source.reset();
    } else {
      source->Pause();
    }
  }

  void OnDestroy() override {
    if (auto source = Owned()) source->Stop();
  }

 private:
  static bool AtClipEnd(const ClipFrame& frame) {
    // The clip's end in local time: duration 2 at time scale 1.5 with clip-in 0.5 ends at 3.5.
    return frame.LocalTime >= frame.Clip.Duration * frame.Clip.TimeScale + frame.Clip.ClipIn;
  }

  // The position in the sound for a local time; false past the end of a sound that does not loop.
  bool ClipTime(double local, double& at) const {
    const double length = _clip->Length();
    if (local < 0) return false;
    // A looping sound of 4 s at local time 9 plays from 1. The length test keeps fmod from a zero
    // divisor.
    if (_loop && length > 0) {
      at = std::fmod(local, length);
      return true;
    }
    at = local;
    return local < length;
  }

  // The bound source while it still holds this clip's sound.
  Ref<AudioSource> Owned() const {
    auto source = _source.lock();
    return Alive(source) && source->Clip() == _clip ? source : nullptr;
  }

  std::shared_ptr<const AudioClip> _clip;
  bool _loop;
  float _volume;
  std::weak_ptr<AudioSource> _source;
};

}  // namespace

std::shared_ptr<AudioClipAsset> AudioClipAsset::Read(const Json::Cursor& j) {
  JsonFields fields(j);
  auto asset = std::make_shared<AudioClipAsset>();
  asset->Clip = fields.String("clip", "");
  asset->Loop = fields.Bool("loop", false);
  const double volume = fields.Number("volume", 1.0);
  if (volume < 0 || volume > 1) fields.Fail("volume", "must lie in [0, 1]");
  asset->Volume = float(volume);
  fields.RefuseOthers();
  return asset;
}

nlohmann::json AudioClipAsset::ToJson() const { return {{"clip", Clip}, {"loop", Loop}, {"volume", Volume}}; }

std::unique_ptr<ClipBehaviour> AudioClipAsset::CreateBehaviour(TimelineDirector& director,
                                                                const TimelineClip& clip) const {
  // Without a sound there is no behaviour, and the clip is simply silent; only a name that isn't
  // found is logged.
  if (Clip.empty()) return nullptr;
  auto sound = director.FindAudioClip(Clip);
  if (!sound) {
    Log::Warning("Timeline '{}': audio clip '{}' ({}) not found; it stays silent",
                 director.Asset() ? director.Asset()->Name() : "", Clip, clip.DisplayName);
    return nullptr;
  }
  return std::make_unique<AudioClipBehaviour>(std::move(sound), Loop, Volume);
}

TrackType AudioTrackType() {
  TrackType type;
  type.Kind = std::string(AudioClipAsset::Kind);
  type.ReadClip = [](const Json::Cursor& j) { return AudioClipAsset::Read(j); };
  type.NewClip = [] { return std::make_shared<AudioClipAsset>(); };
  return type;
}

}  // namespace Engine
