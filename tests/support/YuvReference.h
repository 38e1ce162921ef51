#pragma once
// The colour a limited-range BT.601 YUV sample stands for, worked out from the standard's
// formula (independent of the code under test), for checking YUV pictures and textures.
#include "engine/render/YuvImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace TestSupport {

inline std::array<int, 3> Bt601ToRgb(int y, int u, int v) {
  const double c = 1.164 * (y - 16), d = u - 128.0, e = v - 128.0;
  auto clamp = [](double x) { return int(std::clamp(std::lround(x), 0L, 255L)); };
  return {clamp(c + 1.596 * e), clamp(c - 0.392 * d - 0.813 * e), clamp(c + 2.017 * d)};
}

// A picture of one colour.
inline Engine::YuvImage SolidYuv(int width, int height, std::uint8_t y, std::uint8_t u, std::uint8_t v) {
  Engine::YuvImage image(width, height);
  std::fill_n(image.Plane(0), image.PlaneSize(0), y);
  std::fill_n(image.Plane(1), image.PlaneSize(1), u);
  std::fill_n(image.Plane(2), image.PlaneSize(2), v);
  return image;
}

}  // namespace TestSupport
