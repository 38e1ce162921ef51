#pragma once
// What the clip player asks of the video player overlay when play starts: to be given the
// player whose transport it drives, and to hide. The overlay screen implements it, so the story
// never depends on the screens.
namespace Halfday {

class PlayableManager;

class VideoPlayerOverlay {
 public:
  virtual ~VideoPlayerOverlay() = default;
  virtual void SetupPlayableManager(PlayableManager& manager) = 0;
  virtual void Hide(float fadeDuration) = 0;
};

}  // namespace Halfday
