#pragma once
// The built-in "Audio" track: each clip plays a sound on the audio source bound to the track,
// from the clip's local time when it becomes active during playback, paused and resumed with
// the director, stopped when the clip ends or the graph goes, kept within 0.1 s of the
// director's time. Seeks and scrubs (Evaluate passes) are silent, and so is a muted track.
// Clips name their sound; the director's audio clip lookup finds it.
#include "engine/timeline/TrackType.h"

#include <string>

namespace Engine {

class AudioClipAsset : public ClipAsset {
 public:
  static constexpr std::string_view Kind = "Audio";

  std::string Clip;  // the sound's name, for TimelineDirector::SetAudioClipLookup
  bool Loop = false;
  float Volume = 1;  // [0, 1]

  static std::shared_ptr<AudioClipAsset> Read(const Json::Cursor& j);
  static std::shared_ptr<AudioClipAsset> FromJson(const nlohmann::json& j) { return Read(Json::Cursor(j)); }
  nlohmann::json ToJson() const override;
  std::unique_ptr<ClipBehaviour> CreateBehaviour(TimelineDirector& director, const TimelineClip& clip) const override;
};

TrackType AudioTrackType();

}  // namespace Engine
