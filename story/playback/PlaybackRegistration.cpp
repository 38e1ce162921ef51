#include "story/playback/PlaybackRegistration.h"

#include "engine/kernel/ComponentRegistry.h"
#include "engine/timeline/TrackType.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/StreamerModeManager.h"
#include "story/playback/VideoPlayableAsset.h"

namespace Halfday {

void RegisterPlaybackTypes() {
  Engine::ComponentRegistry::Global().Register<PlayableManager>();
  Engine::TrackTypeRegistry::Global().Register(VideoTrackType());
  Engine::ComponentRegistry::Global().Register<StreamerModeManager>();
}

}  // namespace Halfday
