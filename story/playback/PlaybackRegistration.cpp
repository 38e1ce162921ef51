#include "story/playback/PlaybackRegistration.h"

#include "core/sound/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TrackType.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/StreamerModeManager.h"
#include "story/playback/VideoPlayableAsset.h"

namespace Halfday {

void RegisterPlaybackTypes() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<PlayableManager>();
  // The clip player's director and audio sources are placed by scene data beside it.
  registry.Register<Engine::TimelineDirector>();
  registry.Register<Engine::AudioSource>();
  Engine::TrackTypeRegistry::Global().Register(VideoTrackType());
  SoundManager::FindVideoAudioSource = [] { return PlayableManager::FindVideoAudioSource(); };
  registry.Register<StreamerModeManager>();
}

}  // namespace Halfday
