/*
 * Sizes a planar YUV buffer and converts it to opaque RGBA with integer arithmetic, each 2x2 block
 * of pixels sharing one U and one V sample.
 */
#include "engine/render/YuvImage.h"

#include <algorithm>

namespace Engine {

namespace {
// Adding 128 rounds the 8.8 value to nearest: luma 235 with neutral chroma gives 298 * 219 =
// 65262, then 65390 >> 8 = 255.
std::uint8_t Channel(int scaled) { return std::uint8_t(std::clamp((scaled + 128) >> 8, 0, 255)); }
}  // namespace

// One non-positive side zeroes both, leaving no bytes; 3x3 takes 9 + 2 * 4 = 17.
void YuvImage::Resize(int w, int h) {
  width = w > 0 && h > 0 ? w : 0;
  height = w > 0 && h > 0 ? h : 0;
  bytes.resize(PlaneSize(0) + 2 * PlaneSize(1));
}

std::size_t YuvImage::PlaneOffset(int plane) const {
  std::size_t offset = 0;
  for (int p = 0; p < plane; ++p) offset += PlaneSize(p);
  return offset;
}

void YuvImage::ToRgba(PixelImage& out) const {
  if (out.width != width || out.height != height || out.pixels.size() != std::size_t(width) * height * 4)
    out = PixelImage(width, height);
  // Width, height and bytes are public and can disagree, so the size is checked before any plane
  // is read.
  if (Empty() || bytes.size() < PlaneSize(0) + 2 * PlaneSize(1)) return;
  // BT.601 in 8.8 fixed point; out-of-gamut samples (dark pixels beside strong colours) clamp.
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* luma = Plane(0) + std::size_t(y) * Stride(0);
    const std::uint8_t* u = Plane(1) + std::size_t(y / 2) * Stride(1);
    const std::uint8_t* v = Plane(2) + std::size_t(y / 2) * Stride(2);
    std::uint8_t* to = out.At(0, y);
    for (int x = 0; x < width; ++x, to += 4) {
      const int c = 298 * (luma[x] - 16), d = u[x / 2] - 128, e = v[x / 2] - 128;
      to[0] = Channel(c + 409 * e);
      to[1] = Channel(c - 100 * d - 208 * e);
      to[2] = Channel(c + 516 * d);
      to[3] = 255;
    }
  }
}

}  // namespace Engine
