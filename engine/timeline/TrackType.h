#pragma once
// Track types by kind name. A type reads and makes its clips' data and builds the track's mixer;
// the game registers its own kinds (dialog, event, subtitle, video) next to the built-in
// "Audio". Main thread only.
#include "engine/kernel/JsonRead.h"
#include "engine/timeline/Playable.h"
#include "engine/timeline/TimelineAsset.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine {

// A timeline file or clip-data object that cannot be used; the loader adds the file name.
class TimelineFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TrackType {
  std::string Kind;
  // The clip's "asset" object from a file, read through the cursor (JsonFields for an object);
  // throws TimelineFormatError or Json::ReadError naming the bad field's path.
  std::function<std::shared_ptr<ClipAsset>(const Json::Cursor&)> ReadClip;
  // Default data for a clip added at run time.
  std::function<std::shared_ptr<ClipAsset>()> NewClip;
  // Built before the clips' behaviours, with the track's clips (a snapshot whose clip assets are
  // the asset's own) so it can hand them their start and clip-in. Null: a mixer that does nothing.
  std::function<std::unique_ptr<TrackMixer>(TimelineDirector&, const TimelineTrack&)> CreateMixer;
};

class TrackTypeRegistry {
 public:
  // With the built-in "Audio" type.
  TrackTypeRegistry();
  // The process-wide registry timeline files are read with.
  static TrackTypeRegistry& Global();

  // Replaces a type of the same kind.
  void Register(TrackType type);
  const TrackType* Find(std::string_view kind) const;

 private:
  std::map<std::string, TrackType, std::less<>> _types;
};

}  // namespace Engine
