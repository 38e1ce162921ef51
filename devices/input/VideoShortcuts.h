#pragma once
// What the gamepad's video shortcuts call on the video player overlay. The overlay's screen
// implements it; the virtual mouse finds the first one in the scene, so devices stay below the
// screens.
namespace Halfday {

class VideoShortcuts {
 public:
  virtual ~VideoShortcuts() = default;
  virtual void SwitchPause() = 0;
  virtual void Skip() = 0;
  // Negative goes back.
  virtual void FastForward(float seconds) = 0;
};

}  // namespace Halfday
