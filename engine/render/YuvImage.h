#pragma once
// A picture in planar YUV 4:2:0, I420 order (8 bits, limited range, BT.601 colours): a
// full-size Y plane, then U and V planes of half the width and height, rounded up for odd
// sizes. Decoded video frames reach a YUV texture in this form, skipping a conversion to RGBA.
#include "engine/render/PixelImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

struct YuvImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;  // the Y rows, then the U rows, then the V rows, tightly packed

  YuvImage() = default;
  YuvImage(int w, int h) { Resize(w, h); }
  // The storage is kept when it is big enough, so one image can take frame after frame.
  void Resize(int w, int h);
  bool Empty() const { return width <= 0 || height <= 0; }

  // Planes 0 (Y), 1 (U) and 2 (V).
  int Stride(int plane) const { return plane == 0 ? width : (width + 1) / 2; }
  int Rows(int plane) const { return plane == 0 ? height : (height + 1) / 2; }
  std::size_t PlaneSize(int plane) const { return std::size_t(Stride(plane)) * std::size_t(Rows(plane)); }
  std::uint8_t* Plane(int plane) { return bytes.data() + PlaneOffset(plane); }
  const std::uint8_t* Plane(int plane) const { return bytes.data() + PlaneOffset(plane); }

  // The picture as RGBA, for what reads pixels; `out` is reused when its size fits.
  void ToRgba(PixelImage& out) const;

 private:
  std::size_t PlaneOffset(int plane) const;
};

}  // namespace Engine
