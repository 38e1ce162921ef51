#include "engine/render/PixelImage.h"

#include <algorithm>

namespace Engine {

namespace {

// One pass along a line of `count` pixels `stride` bytes apart, with a running sum.
void BlurLine(std::uint8_t* line, int count, int stride, int radius, std::vector<std::uint8_t>& scratch) {
  scratch.resize(static_cast<std::size_t>(count) * 4);
  for (int i = 0; i < count; ++i)
    std::copy_n(line + static_cast<std::size_t>(i) * stride, 4, &scratch[static_cast<std::size_t>(i) * 4]);
  const int window = radius * 2 + 1;
  int sum[4] = {0, 0, 0, 0};
  auto at = [&](int i) { return &scratch[static_cast<std::size_t>(std::clamp(i, 0, count - 1)) * 4]; };
  for (int i = -radius; i <= radius; ++i)
    for (int c = 0; c < 4; ++c) sum[c] += at(i)[c];
  for (int i = 0; i < count; ++i) {
    std::uint8_t* out = line + static_cast<std::size_t>(i) * stride;
    for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + window / 2) / window);
    const std::uint8_t* leaving = at(i - radius);
    const std::uint8_t* entering = at(i + radius + 1);
    for (int c = 0; c < 4; ++c) sum[c] += entering[c] - leaving[c];
  }
}

}  // namespace

void BoxBlur(PixelImage& image, int radius, int passes) {
  if (image.Empty() || radius <= 0) return;
  std::vector<std::uint8_t> scratch;
  for (int p = 0; p < passes; ++p) {
    for (int y = 0; y < image.height; ++y) BlurLine(image.At(0, y), image.width, 4, radius, scratch);
    for (int x = 0; x < image.width; ++x) BlurLine(image.At(x, 0), image.height, image.width * 4, radius, scratch);
  }
}

}  // namespace Engine
