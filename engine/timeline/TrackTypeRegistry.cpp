/*
 * Holds track types in a map by kind, starting with the audio type, for lookup by name.
 */
#include "engine/timeline/AudioTrack.h"
#include "engine/timeline/TrackType.h"

namespace Engine {

TrackTypeRegistry::TrackTypeRegistry() { Register(AudioTrackType()); }

TrackTypeRegistry& TrackTypeRegistry::Global() {
  static TrackTypeRegistry registry;
  return registry;
}

void TrackTypeRegistry::Register(TrackType type) {
  // Copied first, so the map key and the stored type both keep the kind.
  std::string kind = type.Kind;
  _types.insert_or_assign(std::move(kind), std::move(type));
}

const TrackType* TrackTypeRegistry::Find(std::string_view kind) const {
  auto it = _types.find(kind);
  return it == _types.end() ? nullptr : &it->second;
}

}  // namespace Engine
