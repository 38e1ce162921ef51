#pragma once
// Drives the frame loop without a window: no input, no rendering, frames paced to the
// application's target frame rate (as fast as possible when none is set).
#include "engine/kernel/Runtime.h"

#include <cstdint>

namespace Engine {

class HeadlessBackend {
 public:
  explicit HeadlessBackend(Runtime& runtime) : _runtime(runtime) {}
  // Runs until quit is requested or maxFrames frames have run (0: no limit). Returns the
  // number of frames run.
  std::int64_t Run(std::int64_t maxFrames);

 private:
  Runtime& _runtime;
};

}  // namespace Engine
