#pragma once
// A clip's timeline file as the game reads it (engine/timeline, story/tracks, story/playback):
// the video track, the audio tracks, subtitles, events and the dialog-control clips, under the
// output names the gameplay scene binds.
#include "tools/halfday-content/ClipModel.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace Tools::Content {

inline constexpr std::string_view kDialogControlTrack = "Dialog Control Track";
inline constexpr std::string_view kEventControlTrack = "Event Control Track";
inline constexpr std::string_view kLocalizedControlTrack = "Localized Control Track";
// The tracks that reach the scene through its binding table; the audio tracks find their
// sources by name, the video its own.
inline constexpr std::array kBoundTracks{kDialogControlTrack, kEventControlTrack, kLocalizedControlTrack};

// The track names the clip's timeline holds that the binding table must name.
std::vector<std::string_view> BoundTracksOf(const ClipSource& clip);
// "Videos/<pack>/<clip>.mp4": where the pack's zip unpacks in the data folder.
std::string VideoUrl(const ClipSource& clip);
nlohmann::ordered_json ClipTimeline(const ClipSource& clip);

}  // namespace Tools::Content
