#pragma once
// Registers the playback component types and the "Video" track kind with the global registries.

namespace Halfday {

void RegisterPlaybackTypes();

}  // namespace Halfday
