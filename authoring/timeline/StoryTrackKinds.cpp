/*
 * Builds one registry of story track types on the first call and returns that same object
 * afterwards; the static initialisation runs once even when threads race for it.
 */
#include "authoring/timeline/StoryTrackKinds.h"

#include "story/playback/VideoPlayableAsset.h"
#include "story/tracks/DialogControlTrack.h"
#include "story/tracks/EventControlTrack.h"
#include "story/tracks/LocalizedControlTrack.h"

namespace Halfday {

const Engine::TrackTypeRegistry& StoryTrackKinds() {
  static const Engine::TrackTypeRegistry registry = [] {
    Engine::TrackTypeRegistry r;
    r.Register(DialogControlTrackType());
    r.Register(EventControlTrackType());
    r.Register(LocalizedControlTrackType());
    r.Register(VideoTrackType());
    return r;
  }();
  return registry;
}

}  // namespace Halfday
