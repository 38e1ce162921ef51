#pragma once
// What the dialogue-control tools take from the video tool: a timeline's video track, its video
// clip's length and the hold-on-last-frame settings.
#include "authoring/common/ToolReport.h"
#include "engine/timeline/TimelineAsset.h"

#include <optional>

namespace Halfday::VideoTrackServices {

// The first video track, in track order.
std::optional<std::size_t> GetVideoTrack(const Engine::TimelineAsset& timeline, ToolReport& report);
// The length (not the end) of the video track's last clip; 0 without a video track or clip.
double GetDuration(const Engine::TimelineAsset& timeline, ToolReport& report);
// Every video clip of the video track stops looping and holds its last frame.
void SetOnHoldAtLastFrame(Engine::TimelineAsset& timeline, ToolReport& report);

}  // namespace Halfday::VideoTrackServices
