#pragma once
// Paces a frame loop to a target frame rate on a clock: after each frame it works out how
// long to wait for the next one's slot and waits on the clock (the real clock sleeps; the
// virtual one only moves on, so pacing costs tests no wall time). A frame that overruns its
// slot restarts the schedule from its end: no burst of quick frames follows a slow one.
#include "engine/kernel/Time.h"

#include <cstdint>
#include <functional>

namespace Engine {

class Runtime;

class FramePacer {
 public:
  // The first frame's slot starts now.
  explicit FramePacer(Clock& clock) : _clock(clock), _next(clock.Now()) {}

  // After a frame: seconds until the next one is due at fps frames a second, moving the
  // schedule on by one frame. 0 when fps <= 0 (frames back to back) or the frame ran late.
  double WaitAfterFrame(int fps);

  // Runs frame() until the runtime is asked to quit or maxFrames frames have run (0: no
  // limit), waiting between frames for the application's target frame rate as it is after
  // each frame. Returns the number of frames run.
  std::int64_t Run(Runtime& runtime, std::int64_t maxFrames, const std::function<void()>& frame);

 private:
  Clock& _clock;
  double _next;  // when the next frame's slot starts, in clock seconds
};

}  // namespace Engine
