#include "engine/kernel/FramePacer.h"

#include "engine/kernel/Runtime.h"

namespace Engine {

double FramePacer::WaitAfterFrame(int fps) {
  double now = _clock.Now();
  if (fps > 0) _next += 1.0 / fps;
  if (fps <= 0 || _next <= now) {
    _next = now;
    return 0;
  }
  return _next - now;
}

std::int64_t FramePacer::Run(Runtime& runtime, std::int64_t maxFrames, const std::function<void()>& frame) {
  _next = _clock.Now();
  std::int64_t frames = 0;
  auto done = [&] { return runtime.QuitRequested() || (maxFrames != 0 && frames >= maxFrames); };
  while (!done()) {
    frame();
    ++frames;
    // The last frame waits for nothing: quitting is not held up by a frame's slot.
    if (done()) break;
    if (WaitAfterFrame(runtime.App().TargetFrameRate()) > 0) _clock.WaitUntil(_next);
  }
  return frames;
}

}  // namespace Engine
