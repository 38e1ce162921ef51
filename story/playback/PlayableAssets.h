#pragma once
// Story clips as the asset loader holds them: a timeline file loaded as a data asset named
// after the clip. Each loaded asset is read once, so edits made to its clip assets (the audio
// mode's mute flags) last as long as the loader keeps it.
#include "engine/timeline/TimelineAsset.h"
#include "engine/timeline/TrackType.h"

#include <memory>
#include <string>

namespace Halfday {

// Null when the loader holds no asset of that name; also when it is no timeline (logged).
std::shared_ptr<Engine::TimelineAsset> FindPlayableAsset(
    const std::string& clipName, const Engine::TrackTypeRegistry& registry = Engine::TrackTypeRegistry::Global());

}  // namespace Halfday
