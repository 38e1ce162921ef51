// The sky's remap against the exact equirectangular mapping: the texture coordinates sampled
// along rows of a yaw × pitch table of views (the centre, the edges and corners, the ±180° seam,
// near and at the poles) must show, through the exact projection, within 2 px of their pixel.
// The fill: every pixel written at any size, the same on the workers as on one thread, the
// picture wrapping at the seam, the tint multiplied in; and the draw list's sky item.
#include "engine/kernel/Jobs.h"
#include "engine/render/SkyRemap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr float kPi = 3.14159265358979f;

CameraView View(float pitch, float yaw, float fov = 60, int width = 1920, int height = 1080) {
  CameraView view;
  view.Rotation = Quaternion::Euler({pitch, yaw, 0});
  view.VerticalFieldOfView = fov;
  view.Width = width;
  view.Height = height;
  return view;
}

struct Picture {
  int width, height;
  std::vector<std::uint8_t> pixels;
  Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
  std::uint8_t* At(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  SkySource Source(bool linear) const { return {pixels.data(), width, height, linear}; }
};

// A view's pixels, filled with a mark a remap never writes (alpha 0 under an opaque picture).
struct Screen {
  int width, height;
  std::vector<std::uint8_t> pixels;
  Screen(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
  SkyTarget Target(bool swap = false) { return {pixels.data(), width * 4, swap}; }
  const std::uint8_t* At(int x, int y) const { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

}  // namespace

TEST(SkyRemapTest, TheExactMappingFacesTheImageCentreAhead) {
  struct Case {
    Vector3 direction;
    Vector2 uv;
  } cases[] = {
      {{0, 0, 1}, {0.5f, 0.5f}},  {{1, 0, 0}, {0.75f, 0.5f}}, {{-1, 0, 0}, {0.25f, 0.5f}},
      {{0, 1, 0}, {0.5f, 0}},     {{0, -1, 0}, {0.5f, 1}},    {{1, 1, 1}, {0.625f, 0.5f - 0.61548f / kPi}},
  };
  for (const Case& c : cases) {
    const Vector2 uv = SkyTextureCoordinates(c.direction);
    EXPECT_NEAR(uv.x, c.uv.x, 1e-4f);
    EXPECT_NEAR(uv.y, c.uv.y, 1e-4f);
    // And back to the direction (at a pole, whatever u).
    const Vector3 back = SkyDirection(uv);
    const float length = std::sqrt(c.direction.x * c.direction.x + c.direction.y * c.direction.y + c.direction.z * c.direction.z);
    EXPECT_NEAR(back.x, c.direction.x / length, 1e-4f);
    EXPECT_NEAR(back.y, c.direction.y / length, 1e-4f);
    EXPECT_NEAR(back.z, c.direction.z / length, 1e-4f);
  }
  // Behind, the seam: u is 0 or 1, the same column of the picture.
  const float behind = SkyTextureCoordinates({0, 0, -1}).x;
  EXPECT_TRUE(std::fabs(behind) < 1e-4f || std::fabs(behind - 1) < 1e-4f);
}

TEST(SkyRemapTest, SampledCoordinatesStayWithinTwoPixelsOfTheExactProjection) {
  const float pitches[] = {0, 30, -45, 70, -85, 89.5f, 90, -90};
  const float yaws[] = {0, 90, 179.5f, 180, 270};
  // Whole rows, top to bottom, the first and last among them.
  std::vector<int> rows;
  for (int j = 0; j <= 8; ++j) rows.push_back(1079 * j / 8);
  rows.push_back(540);
  float worst = 0;
  std::string where;
  std::vector<Vector2> uv(1920);
  for (float pitch : pitches)
    for (float yaw : yaws) {
      const CameraView view = View(pitch, yaw);
      for (int row : rows) {
        SkyRemap::RowCoordinates(view, row, uv.data());
        for (int x = 0; x < 1920; ++x) {
          // The pixel's centre on the screen (y up) against where its texel is seen.
          const Vector2 centre{float(x) + 0.5f, 1080.0f - float(row) - 0.5f};
          const auto seen = WorldToScreen(view, SkyDirection(uv[static_cast<std::size_t>(x)]) * 10.0f);
          const float error = seen ? std::hypot(seen->x - centre.x, seen->y - centre.y) : 1e9f;
          if (error > worst) {
            worst = error;
            where = "pitch " + std::to_string(pitch) + " yaw " + std::to_string(yaw) + " at " + std::to_string(x) + "," +
                    std::to_string(row);
          }
        }
      }
    }
  EXPECT_LE(worst, 2.0f) << where;
}

TEST(SkyRemapTest, EveryPixelIsWrittenAndTheWorkersFillAsOneThreadDoes) {
  // A picture with no two texels alike, so a row or a cell sampled wrongly shows.
  Picture picture(96, 48);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      std::uint8_t* p = picture.At(x, y);
      p[0] = static_cast<std::uint8_t>(x * 2);
      p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = static_cast<std::uint8_t>((x * 7 + y * 3) & 255);
      p[3] = 255;
    }
  WorkerPool workers(3);
  // Sizes on and off the grid, one pixel wide or high, a wide view reaching behind the eye.
  struct Case {
    int width, height;
    float pitch, yaw, fov;
  } cases[] = {{1920, 1080, 10, 30, 60}, {37, 23, 80, 175, 60}, {1, 40, 0, 0, 60},
               {40, 1, 0, 0, 60},        {17, 33, -89, 0, 90}, {300, 200, 10, 180, 170}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const CameraView view = View(c.pitch, c.yaw, c.fov, c.width, c.height);
    Screen alone(c.width, c.height), shared(c.width, c.height);
    EXPECT_TRUE(SkyRemap::Fill(view, picture.Source(true), {255, 255, 255, 255}, alone.Target(), nullptr));
    EXPECT_TRUE(SkyRemap::Fill(view, picture.Source(true), {255, 255, 255, 255}, shared.Target(), &workers));
    EXPECT_EQ(alone.pixels, shared.pixels);
    int unwritten = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) unwritten += alone.At(x, y)[3] != 255;
    EXPECT_EQ(unwritten, 0);
  }
}

TEST(SkyRemapTest, ThePictureWrapsAtTheSeamAndIsTintedAndSampledAsItsFilterSays) {
  // Four columns: red, green, blue, white; looking straight behind, the middle of the view is
  // the seam, between the last column and the first.
  Picture picture(4, 2);
  const std::uint8_t columns[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) std::memcpy(picture.At(x, y), columns[x], 4);
  const CameraView behind = View(0, 180, 10, 64, 16);
  Screen screen(64, 16);
  SkyRemap::Fill(behind, picture.Source(true), {255, 255, 255, 255}, screen.Target(), nullptr);
  // Either side of the seam, bilinear: half white, half red; never green or blue.
  for (int x : {31, 32}) {
    const std::uint8_t* p = screen.At(x, 8);
    EXPECT_EQ(p[0], 255) << x;
    EXPECT_NEAR(p[1], 128, 20) << x;
    EXPECT_NEAR(p[2], 128, 20) << x;
  }
  // Nearest: the left half white, the right half red.
  SkyRemap::Fill(behind, picture.Source(false), {255, 255, 255, 255}, screen.Target(), nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(screen.At(20, 8), screen.At(20, 8) + 4), (std::vector<std::uint8_t>{255, 255, 255, 255}));
  EXPECT_EQ(std::vector<std::uint8_t>(screen.At(44, 8), screen.At(44, 8) + 4), (std::vector<std::uint8_t>{255, 0, 0, 255}));

  // The tint multiplies each channel, alpha too (then the fill is not opaque); the window's
  // byte order swaps red and blue.
  struct Case {
    Color32 tint;
    bool swap;
    std::uint8_t expected[4];
    bool opaque;
  } cases[] = {{{255, 128, 0, 255}, false, {255, 128, 0, 255}, true},
               {{255, 255, 255, 128}, false, {255, 255, 255, 128}, false},
               {{255, 128, 0, 255}, true, {0, 128, 255, 255}, true}};
  for (const Case& c : cases) {
    const bool opaque = SkyRemap::Fill(behind, picture.Source(false), c.tint, screen.Target(c.swap), nullptr);
    EXPECT_EQ(opaque, c.opaque);
    EXPECT_EQ(std::vector<std::uint8_t>(screen.At(20, 8), screen.At(20, 8) + 4),
              std::vector<std::uint8_t>(c.expected, c.expected + 4));
  }
}

// Filtered skies are remapped no finer than their picture: a pixel at most a texel at the centre.
TEST(SkyRemapTest, APictureCoarserThanTheViewGivesAViewOfItsResolution) {
  struct Case {
    int width, height, pictureHeight;
    float fov;
    int expectedWidth, expectedHeight;
  } cases[] = {
      {1920, 1080, 1920, 60, 1255, 706},  // 0.65 texels a pixel
      {1280, 720, 1920, 60, 1255, 706},   // 0.98: the same sight, the same size
      {1920, 1080, 1920, 30, 583, 328},   // a narrow view magnifies more
      {1280, 720, 4096, 60, 1280, 720},   // finer than the view: kept
      {4, 2, 2, 60, 2, 1},                // never below a pixel
      {1920, 1080, 0, 60, 1920, 1080},    // no picture: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " over " + std::to_string(c.pictureHeight));
    const CameraView coarse = SkyRemap::AtPictureResolution(View(10, 20, c.fov, c.width, c.height), c.pictureHeight);
    EXPECT_EQ(coarse.Width, c.expectedWidth);
    EXPECT_EQ(coarse.Height, c.expectedHeight);
    EXPECT_FLOAT_EQ(coarse.VerticalFieldOfView, c.fov);
  }
}

TEST(DrawListSkyTest, ASkyIsACommandOfItsOwnPlacedInTheOpenViewport) {
  const RenderVertex triangle[3] = {{{0, 0}, {}, {}}, {{10, 0}, {}, {}}, {{0, 10}, {}, {}}};
  const std::uint32_t indices[3] = {0, 1, 2};
  DrawList list;
  list.AddSky(View(0, 0, 60, 200, 100), 7, {10, 20, 30, 255});
  list.Add(7, std::nullopt, triangle, 3, indices, 3);  // the same texture never joins the sky
  list.BeginViewport({200, 0, 400, 100});
  list.AddSky(View(0, 0, 60, 200, 100), 7, {255, 255, 255, 255});
  list.EndViewport();
  list.AddSky(View(0, 0, 60, 0, 100), 7, {255, 255, 255, 255});  // nothing to fill: nothing added
  ASSERT_EQ(list.Commands().size(), 3u);
  ASSERT_EQ(list.Skies().size(), 2u);
  EXPECT_EQ(list.Commands()[0].sky, 0);
  EXPECT_EQ(list.Commands()[0].indexCount, 0u);
  EXPECT_EQ(list.Commands()[1].sky, -1);
  EXPECT_EQ(list.Commands()[1].indexCount, 3u);
  EXPECT_EQ(list.Commands()[2].sky, 1);
  EXPECT_EQ(list.Commands()[2].clip, (ClipRect{200, 0, 400, 100}));
  EXPECT_EQ(list.Skies()[0].area, (ClipRect{0, 0, 200, 100}));
  EXPECT_EQ(list.Skies()[0].tint, (Color32{10, 20, 30, 255}));
  EXPECT_EQ(list.Skies()[1].area, (ClipRect{200, 0, 400, 100}));
  list.Clear();
  EXPECT_TRUE(list.Skies().empty());
}
