/*
 * Checks an image whose three I420 planes share one byte buffer: where each plane lies, when a
 * resize keeps that buffer, and what conversion to RGBA gives. The layout test matters to the
 * colour test, which writes its samples through the same plane pointers, strides and row counts
 * before comparing the result with a separate reference conversion. Odd and one-pixel sizes are
 * included because half-size chroma has to round up there.
 */
#include "engine/render/YuvImage.h"
#include "tests/support/YuvReference.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Engine;

namespace {

TEST(YuvImage, PlanesAreLaidOutInI420OrderWithChromaRoundedUp) {
  struct Case {
    int width, height;
    int chromaStride, chromaRows;
  };
  // For 65 x 33 chroma is (65 + 1) / 2 = 33 by (33 + 1) / 2 = 17, so the last odd column and row
  // still have a sample.
  for (const Case c : {Case{160, 120, 80, 60}, Case{65, 33, 33, 17}, Case{1, 1, 1, 1}, Case{2, 3, 1, 2}}) {
    YuvImage image(c.width, c.height);
    EXPECT_EQ(image.Stride(0), c.width);
    EXPECT_EQ(image.Rows(0), c.height);
    for (int p : {1, 2}) {
      EXPECT_EQ(image.Stride(p), c.chromaStride) << c.width;
      EXPECT_EQ(image.Rows(p), c.chromaRows) << c.height;
    }
    const std::size_t luma = std::size_t(c.width) * c.height, chroma = std::size_t(c.chromaStride) * c.chromaRows;
    // Rows are packed without padding: 65 x 33 takes 2145 + 2 · 561 = 3267 bytes.
    ASSERT_EQ(image.bytes.size(), luma + 2 * chroma);
    EXPECT_EQ(image.Plane(1), image.bytes.data() + luma);
    EXPECT_EQ(image.Plane(2), image.bytes.data() + luma + chroma);
  }
}

TEST(YuvImage, ResizingKeepsTheStorageForFrameAfterFrame) {
  YuvImage image(1920, 1080);
  const std::uint8_t* storage = image.bytes.data();
  image.Resize(1920, 1080);
  image.Resize(640, 360);
  EXPECT_EQ(image.bytes.data(), storage);
  EXPECT_EQ(image.bytes.size(), image.PlaneSize(0) + 2 * image.PlaneSize(1));
  // One zero dimension is enough to empty the image, whatever the other is.
  image.Resize(0, 5);
  EXPECT_TRUE(image.Empty());
  EXPECT_TRUE(image.bytes.empty());
}

// Every pixel, with luma varying per pixel and chroma per 2x2 block, so a plane read from the
// wrong place or a wrongly rounded edge column or row of an odd size shows; the pattern has
// out-of-gamut samples (dark luma under strong chroma), which clamp instead of wrapping.
TEST(YuvImage, ToRgbaGivesEachPixelItsBt601Colour) {
  for (const auto& [width, height] : {std::pair{160, 120}, std::pair{65, 33}, std::pair{1, 1}, std::pair{3, 2}}) {
    YuvImage image(width, height);
    // Luma covers at most 16 to 235. The two chroma planes get different patterns, so swapping
    // them shows up as wrong colours.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image.Plane(0)[y * image.Stride(0) + x] = std::uint8_t(16 + (x * 7 + y * 3) % 220);
    for (int y = 0; y < image.Rows(1); ++y)
      for (int x = 0; x < image.Stride(1); ++x) {
        image.Plane(1)[y * image.Stride(1) + x] = std::uint8_t(40 + (x * 37 + y * 11) % 180);
        image.Plane(2)[y * image.Stride(2) + x] = std::uint8_t(200 - (x * 13 + y * 29) % 160);
      }
    PixelImage rgba;
    image.ToRgba(rgba);
    ASSERT_EQ(rgba.width, width);
    ASSERT_EQ(rgba.height, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Two pixels across and two down share a chroma sample: the last pixel of 65 x 33 reads 16
        // · 33 + 32 = 560, the last of 561.
        const int c = (y / 2) * image.Stride(1) + x / 2;
        const auto expected = TestSupport::Bt601ToRgb(image.Plane(0)[y * width + x], image.Plane(1)[c], image.Plane(2)[c]);
        const std::uint8_t* got = rgba.At(x, y);
        // Differences of up to 3 levels pass as rounding; the counter limits the report to five
        // failures per size.
        for (int k = 0; k < 3; ++k)
          if (std::abs(got[k] - expected[k]) > 3 && wrong++ < 5)
            ADD_FAILURE() << width << "x" << height << " at " << x << "," << y << " channel " << k << ": " << int(got[k])
                          << " for " << expected[k];
        EXPECT_EQ(got[3], 255);
      }
  }
}

TEST(YuvImage, ToRgbaReusesAnImageOfTheRightSize) {
  const YuvImage white = TestSupport::SolidYuv(64, 32, 235, 128, 128);
  PixelImage rgba(64, 32);
  const std::uint8_t* storage = rgba.pixels.data();
  white.ToRgba(rgba);
  EXPECT_EQ(rgba.pixels.data(), storage);
  EXPECT_EQ(rgba.At(63, 31)[0], 255);

  // A sized image without pixels (a texture's size alone) gets them.
  PixelImage sizeOnly;
  sizeOnly.width = 64;
  sizeOnly.height = 32;
  white.ToRgba(sizeOnly);
  ASSERT_EQ(sizeOnly.pixels.size(), 64u * 32 * 4);
  EXPECT_EQ(sizeOnly.At(0, 0)[1], 255);
}

}  // namespace
