/*
 * Finds a timeline's first video track and reads or changes the clips on it, logging to the report
 * on the way. GetDuration and SetOnHoldAtLastFrame both go through GetVideoTrack, so a missing
 * track is logged there before they give up.
 */
#include "authoring/timeline/VideoTrackServices.h"

#include "authoring/timeline/TimelineEdits.h"
#include "story/playback/VideoPlayableAsset.h"

#include <fmt/format.h>

namespace Halfday::VideoTrackServices {

std::optional<std::size_t> GetVideoTrack(const Engine::TimelineAsset& timeline, ToolReport& report) {
  report.Log("GetVideoTrack " + timeline.Name());
  auto track = FirstTrackOfKind(timeline, VideoPlayableAsset::Kind);
  if (!track) report.Log("No video track found");
  return track;
}

double GetDuration(const Engine::TimelineAsset& timeline, ToolReport& report) {
  report.Log("GetDuration " + timeline.Name());
  auto track = GetVideoTrack(timeline, report);
  if (!track) {
    report.Line(ToolColor::Red, "track is null " + timeline.Name());
    return 0;
  }
  const auto& clips = timeline.Tracks()[*track].Clips;
  // A video track without clips has no length to give.
  if (clips.empty()) return 0;
  // Last in stored order, which need not be the clip that ends latest.
  const auto& last = clips.back();
  report.Log(fmt::format("videoAsset {} clipList : {}", timeline.Name(), last.DisplayName));
  report.Log(fmt::format("duration {}", last.Duration));
  return last.Duration;
}

// Works on every clip of the track, however many there are, and leaves url, mute and preload time
// as they were. Clips whose asset is not a video are passed over.
void SetOnHoldAtLastFrame(Engine::TimelineAsset& timeline, ToolReport& report) {
  auto track = GetVideoTrack(timeline, report);
  if (!track) return;
  for (auto& clip : timeline.EditTrack(*track).Clips) {
    auto video = AssetAs<VideoPlayableAsset>(clip);
    if (!video) continue;
    video->loop = false;
    video->loopAtEnd = false;
    video->holdOnLastFrame = true;
    video->endHoldEpsilonSeconds = kTenthSecond;
  }
}

}  // namespace Halfday::VideoTrackServices
