/*
 * Overwrites the source of a timeline's video clips in place and writes the old values back on
 * Restore.
 */
#include "story/playback/VideoUrlSwap.h"

#include "story/playback/VideoPlayableAsset.h"

#include <algorithm>

namespace Halfday {

void VideoUrlSwap::Swap(const Engine::TimelineAsset& timeline, const std::string& url) {
  for (const auto& track : timeline.Tracks()) {
    if (track.Kind != VideoPlayableAsset::Kind) continue;
    for (const auto& clip : track.Clips) {
      auto video = std::dynamic_pointer_cast<VideoPlayableAsset>(clip.Asset);
      if (!video) continue;
      // Compares by asset identity. After swaps from A to B to C, Restore still returns to A.
      const bool known = std::any_of(_saved.begin(), _saved.end(),
                                     [&](const Saved& s) { return s.Clip.lock() == video; });
      if (!known) _saved.push_back({video, video->url, video->videoClip});
      video->videoClip.clear();
      video->url = url;
    }
  }
}

void VideoUrlSwap::Restore() {
  for (const auto& saved : _saved) {
    // The weak pointers don't keep assets alive, so those already gone are skipped.
    if (auto video = saved.Clip.lock()) {
      video->url = saved.Url;
      video->videoClip = saved.VideoClip;
    }
  }
  _saved.clear();
}

}  // namespace Halfday
