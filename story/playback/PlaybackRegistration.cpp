/*
 * Connects playback to the engine's global registries and gives the sound manager a way to find
 * the video's audio source.
 */
#include "story/playback/PlaybackRegistration.h"

#include "core/sound/SoundManager.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/timeline/TrackType.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/StreamerModeManager.h"
#include "story/playback/VideoPlayableAsset.h"

namespace Halfday {

void RegisterPlaybackTypes() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<PlayableManager>();
  Engine::TrackTypeRegistry::Global().Register(VideoTrackType());
  // Stored as a callable, so the source is looked up at each call, not fixed at registration.
  SoundManager::FindVideoAudioSource = [] { return PlayableManager::FindVideoAudioSource(); };
  registry.Register<StreamerModeManager>();
}

}  // namespace Halfday
