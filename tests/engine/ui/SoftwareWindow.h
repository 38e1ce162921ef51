#pragma once
// Pixel tests draw into a window of SDL's software renderer, whose pixels are deterministic;
// the offscreen driver needs no display (an already chosen driver is kept).
#include "engine/backends/sdl/SdlBackend.h"

#include <cstdlib>

namespace UiTests {

inline Engine::SdlWindowOptions SoftwareWindow(int width, int height) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Engine::SdlWindowOptions options;
  options.Width = width;
  options.Height = height;
  options.SoftwareRenderer = true;
  return options;
}

}  // namespace UiTests
