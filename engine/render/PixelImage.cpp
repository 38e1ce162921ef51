#include "engine/render/PixelImage.h"

#include <algorithm>

namespace Engine {

namespace {

// Division by the window as a 16-bit fixed-point multiplication (sums stay below 2^15 for
// the radii used, so products fit 32 bits and vectorise).
struct Divider {
  explicit Divider(int window) : inverse((1u << 16) / static_cast<std::uint32_t>(window)) {}
  std::uint8_t operator()(std::uint32_t sum) const { return static_cast<std::uint8_t>((sum * inverse + (1u << 15)) >> 16); }
  std::uint32_t inverse;
};

constexpr int kMaxRadius = 60;

void BlurRows(PixelImage& image, int radius, std::vector<std::uint8_t>& row) {
  const int w = image.width;
  const Divider divide(radius * 2 + 1);
  // The row with its edge pixels repeated radius + 1 times on each side.
  row.resize(static_cast<std::size_t>(w + 2 * radius + 2) * 4);
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* line = image.At(0, y);
    for (int x = 0; x < radius + 1; ++x) {
      std::copy_n(line, 4, &row[static_cast<std::size_t>(x) * 4]);
      std::copy_n(line + static_cast<std::size_t>(w - 1) * 4, 4, &row[static_cast<std::size_t>(w + radius + 1 + x) * 4]);
    }
    std::copy_n(line, static_cast<std::size_t>(w) * 4, &row[static_cast<std::size_t>(radius + 1) * 4]);
    const std::uint8_t* padded = &row[static_cast<std::size_t>(radius + 1) * 4];  // padded[x * 4] is pixel x
    std::uint32_t sum[4] = {0, 0, 0, 0};
    for (int x = -radius; x <= radius; ++x)
      for (int c = 0; c < 4; ++c) sum[c] += padded[x * 4 + c];
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) {
        line[x * 4 + c] = divide(sum[c]);
        sum[c] += padded[(x + radius + 1) * 4 + c] - padded[(x - radius) * 4 + c];
      }
    }
  }
}

// Columns all at once, a row at a time, so memory is read in order.
void BlurColumns(PixelImage& image, int radius, std::vector<std::uint8_t>& source, std::vector<std::uint32_t>& sums) {
  const int h = image.height;
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
  const Divider divide(radius * 2 + 1);
  source = image.pixels;
  sums.assign(rowBytes, 0);
  auto row = [&](int y) { return &source[static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * rowBytes]; };
  for (int y = -radius; y <= radius; ++y) {
    const std::uint8_t* r = row(y);
    for (std::size_t i = 0; i < rowBytes; ++i) sums[i] += r[i];
  }
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = image.At(0, y);
    for (std::size_t i = 0; i < rowBytes; ++i) out[i] = divide(sums[i]);
    const std::uint8_t* leaving = row(y - radius);
    const std::uint8_t* entering = row(y + radius + 1);
    for (std::size_t i = 0; i < rowBytes; ++i) sums[i] += entering[i] - leaving[i];
  }
}

}  // namespace

void BoxBlur(PixelImage& image, int radius, int passes) {
  if (image.Empty() || radius <= 0) return;
  radius = std::min(radius, kMaxRadius);
  std::vector<std::uint8_t> scratch;
  std::vector<std::uint32_t> sums;
  for (int p = 0; p < passes; ++p) {
    BlurRows(image, radius, scratch);
    BlurColumns(image, radius, scratch, sums);
  }
}

}  // namespace Engine
