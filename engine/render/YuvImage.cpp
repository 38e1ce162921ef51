#include "engine/render/YuvImage.h"

#include <SDL.h>

namespace Engine {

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
  if (Empty() || bytes.size() < PlaneSize(0) + 2 * PlaneSize(1)) return;
  // SDL's own conversion, so pixels read here match what its renderers draw from the planes.
  SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_IYUV, bytes.data(), width, SDL_PIXELFORMAT_RGBA32,
                    out.pixels.data(), width * 4);
}

}  // namespace Engine
