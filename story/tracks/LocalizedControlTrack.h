#pragma once
// The "LocalizedControl" track: a clip hands its entry key to the bound LocalizedControlTarget
// once when it reaches full weight; when no clip is at full weight any more the target gets the
// empty key (the subtitle and the voice are cleared), and again when the graph goes while a
// line is shown. Keys are compared as text. Clip data in a file: {"Key": "..."}.
#include "engine/timeline/TrackType.h"

#include <string>

namespace Halfday {

// What a localized-control track drives: the scene's subtitle manager.
class LocalizedControlTarget {
 public:
  virtual ~LocalizedControlTarget() = default;
  // Shows the key's line and points the voice at it; empty clears both.
  virtual void OnInvokeEntry(const std::string& key) = 0;
  // Runs after every pass of the track.
  virtual void ClearTrackValues() = 0;
};

class LocalizedControlAsset : public Engine::ClipAsset {
 public:
  static constexpr std::string_view Kind = "LocalizedControl";

  std::string Key;

  static std::shared_ptr<LocalizedControlAsset> Read(const Engine::Json::Cursor& j);
  nlohmann::json ToJson() const override;
  std::unique_ptr<Engine::ClipBehaviour> CreateBehaviour(Engine::TimelineDirector& director,
                                                         const Engine::TimelineClip& clip) const override;
};

class LocalizedControlBehaviour : public Engine::ClipBehaviour {
 public:
  explicit LocalizedControlBehaviour(std::string key) : _key(std::move(key)) {}
  const std::string& Key() const { return _key; }

 private:
  std::string _key;
};

Engine::TrackType LocalizedControlTrackType();

}  // namespace Halfday
