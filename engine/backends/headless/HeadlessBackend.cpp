#include "engine/backends/headless/HeadlessBackend.h"

#include <chrono>
#include <thread>

namespace Engine {

std::int64_t HeadlessBackend::Run(std::int64_t maxFrames) {
  using SteadyClock = std::chrono::steady_clock;
  std::int64_t frames = 0;
  auto next = SteadyClock::now();
  while (!_runtime.QuitRequested() && (maxFrames == 0 || frames < maxFrames)) {
    _runtime.Tick();
    ++frames;
    int fps = _runtime.App().TargetFrameRate();
    if (fps > 0 && !_runtime.IsVirtualClock()) {
      next += std::chrono::nanoseconds(1'000'000'000 / fps);
      auto now = SteadyClock::now();
      if (next > now) std::this_thread::sleep_until(next);
      else next = now;
    }
  }
  return frames;
}

}  // namespace Engine
