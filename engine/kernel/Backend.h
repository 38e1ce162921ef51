#pragma once
// A way to drive the frame loop (a window, or none): opened once, then run for a number of
// frames or until quit, paced to the application's target frame rate. Each backend owns the
// renderer and the UI system it draws with.
#include "engine/kernel/Runtime.h"

#include <cstdint>
#include <string>

namespace Engine {

class Backend {
 public:
  virtual ~Backend() = default;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // Makes the renderer and the UI system; false with error set when it cannot (no video).
  virtual bool Open(std::string& error) = 0;
  virtual bool IsOpen() const = 0;
  // One frame: input, the runtime's frame (the UI draws at render), then showing it.
  virtual void Frame() = 0;

  // Runs frames until quit is requested or maxFrames frames have run (0: no limit); returns
  // the number run. A runtime on the virtual clock runs its frames back to back.
  std::int64_t Run(std::int64_t maxFrames);

 protected:
  explicit Backend(Runtime& runtime) : _runtime(runtime) {}

  Runtime& _runtime;
};

}  // namespace Engine
