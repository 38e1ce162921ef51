#include "engine/kernel/Backend.h"

#include "engine/kernel/FramePacer.h"
#include "engine/kernel/Log.h"

#include <memory>

namespace Engine {

std::int64_t Backend::Run(std::int64_t maxFrames) {
  if (!IsOpen()) {
    Log::Error("The backend must be opened before it runs");
    return 0;
  }
  // The virtual clock's frames cost no wall time, so neither do their waits.
  std::unique_ptr<Clock> clock;
  if (_runtime.IsVirtualClock()) clock = std::make_unique<VirtualClock>();
  else clock = std::make_unique<RealClock>();
  FramePacer pacer(*clock);
  return pacer.Run(_runtime, maxFrames, [this] { Frame(); });
}

}  // namespace Engine
