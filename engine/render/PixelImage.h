#pragma once
// An RGBA image in memory (8 bits a channel, rows top to bottom): decoded sprites, rasterised
// text and screen captures pass through it on their way to a texture.
#include <cstdint>
#include <vector>

namespace Engine {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4, RGBA

  PixelImage() = default;
  PixelImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint8_t* At(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// A separable box blur applied `passes` times (three passes approach a Gaussian); radius in
// pixels (at most 60), edges clamped.
void BoxBlur(PixelImage& image, int radius, int passes = 3);

}  // namespace Engine
