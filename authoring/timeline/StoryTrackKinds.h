#pragma once
// The track kinds story timelines are written with (audio, video, dialog, event and subtitle
// control), in a registry of their own so a tool reads exactly what the game reads.
#include "engine/timeline/TrackType.h"

namespace Halfday {

const Engine::TrackTypeRegistry& StoryTrackKinds();

}  // namespace Halfday
