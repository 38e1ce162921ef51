// YUV textures drawn by SDL's software renderer through the UI (a raw image over the whole
// screen), as a video frame reaches the screen, compared with the BT.601 colours of the planes.
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/YuvReference.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Engine;
using TestSupport::Bt601ToRgb;

namespace {

struct Yuv {
  std::uint8_t y, u, v;
};

// `left` up to the chroma column 16, `right` from there to the last (odd) column.
YuvImage SplitPicture(int width, int height, Yuv left, Yuv right) {
  // The whole picture starts in the right colour and the left columns are then overwritten row by
  // row, stepping by the stride.
  YuvImage image = TestSupport::SolidYuv(width, height, right.y, right.u, right.v);
  for (int p = 0; p < 3; ++p) {
    // Chroma has half the luma's columns, so luma 32 and chroma 16 are the same edge and no chroma
    // sample is shared by both colours. The picture must be at least 32 wide.
    const int split = p == 0 ? 32 : 16;
    const std::uint8_t value = p == 0 ? left.y : p == 1 ? left.u : left.v;
    for (int row = 0; row < image.Rows(p); ++row)
      std::fill_n(image.Plane(p) + std::size_t(row) * image.Stride(p), split, value);
  }
  return image;
}

TEST(YuvTextureTest, DrawsThePlanesInTheirColours) {
  // The final 0 keeps a driver already set in the environment. This has to come before the backend
  // opens its window.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Runtime runtime;
  SdlWindowOptions options;
  options.width = 160;
  options.height = 90;
  options.softwareRenderer = true;
  SdlBackend backend(runtime, options);
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  SdlRenderer& renderer = backend.Renderer();

  const Yuv grey{126, 128, 128};
  // Odd sizes make the chroma planes round up: 65x33 luma goes with 33x17 chroma.
  const TextureId texture = renderer.CreateYuvTexture(SplitPicture(65, 33, grey, grey));
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(renderer.TextureSize(texture), (Vector2{65, 33}));
  const TextureId rgba = renderer.CreateTexture(PixelImage(65, 33));
  // An update must match the texture in kind and in size; the last of these three is one column
  // short.
  EXPECT_FALSE(renderer.UpdateTexture(texture, PixelImage(65, 33))) << "an RGBA picture is not a YUV texture's";
  EXPECT_FALSE(renderer.UpdateYuvTexture(rgba, SplitPicture(65, 33, grey, grey)));
  EXPECT_FALSE(renderer.UpdateYuvTexture(texture, SplitPicture(64, 33, grey, grey)));

  auto canvas = GameObject::Create("Canvas");
  RectTransform::Ensure(*canvas);
  canvas->AddComponent<Canvas>();
  auto picture = GameObject::Create("Video", canvas);
  RectTransform::Ensure(*picture)->SetAnchors({0, 0}, {1, 1});
  picture->AddComponent<RawImage>()->SetTexture(texture);

  for (const Yuv colour : {Yuv{235, 128, 128}, Yuv{16, 128, 128}, Yuv{81, 90, 240}, Yuv{145, 54, 34},
                           Yuv{41, 240, 110}, Yuv{100, 150, 100}}) {
    // The same texture is refilled each round, before the frame whose pixels are read back.
    ASSERT_TRUE(renderer.UpdateYuvTexture(texture, SplitPicture(65, 33, colour, grey)));
    backend.Frame();
    auto pixels = renderer.ReadPixels();
    ASSERT_TRUE(pixels.has_value());
    struct Probe {
      int x;
      Yuv expected;
    };
    // 65 columns over 160 pixels put the colour edge near x = 79, so 20 and 145 lie well clear of
    // any blending there.
    for (const Probe probe : {Probe{20, colour}, Probe{145, grey}}) {
      const auto expected = Bt601ToRgb(probe.expected.y, probe.expected.u, probe.expected.v);
      for (int y : {2, 45, 87}) {
        const std::uint8_t* got = pixels->At(probe.x, y);
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(got[c], expected[c], 4) << "YUV " << int(colour.y) << "," << int(colour.u) << "," << int(colour.v)
                                              << " at " << probe.x << "," << y << " channel " << c;
      }
    }
  }
  renderer.DestroyTexture(rgba);
}

}  // namespace
