// The sky drawn by SDL's software renderer from a test equirectangular picture (a grid every
// 30°, the meridians coloured by their quarter, the zenith cap light and the nadir cap dark),
// at two turns of the camera: straight ahead, and up across the ±180° seam near the zenith.
// Compared with the stored images; HALFDAY_UPDATE_SCREENSHOTS=1 rewrites them. And the sky's
// pixels through the renderer: its texture's updates shown, its tint, black when it has none.
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Camera.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/support/ScreenshotMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace Engine;

namespace {

PixelImage GridPicture() {
  PixelImage image(720, 360);  // two pixels a degree
  const std::uint8_t quarters[4][3] = {{220, 60, 60}, {60, 200, 60}, {60, 90, 230}, {230, 200, 40}};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      std::uint8_t* p = image.At(x, y);
      const std::uint8_t* q = quarters[x * 4 / image.width];
      const bool grid = x % 60 < 2 || y % 60 < 2;
      const float shade = y < 60 ? 1.4f : y >= 300 ? 0.4f : 0.8f;
      for (int c = 0; c < 3; ++c)
        p[c] = grid ? 255 : static_cast<std::uint8_t>(std::min(255.0f, float(q[c]) * shade));
      p[3] = 255;
    }
  return image;
}

std::filesystem::path Reference(const char* name) {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : "tests/fixtures") / "ui" / name;
}

TEST(SkyScreenshotTest, TheSkyMatchesTheReferenceAtTwoTurns) {
  Runtime runtime;
  SdlBackend backend(runtime, UiTests::SoftwareWindow(480, 270));
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  auto camera = GameObject::Create("CameraVR")->AddComponent<Camera>();
  camera->SetClearMode(Camera::ClearMode::Sky);
  auto sky = std::make_shared<Material>("Sky");
  sky->SetTexture(backend.Renderer().CreateTexture(GridPicture()), "Grid");
  sky->SetColor("_Tint", {1, 1, 1, 1});
  camera->SetSkyMaterial(sky);

  struct Turn {
    Vector3 euler;
    const char* reference;
  } turns[] = {{{0, 0, 0}, "sky-ahead.png"}, {{-70, 175, 0}, "sky-up-across-the-seam.png"}};
  for (const Turn& turn : turns) {
    SCOPED_TRACE(turn.reference);
    camera->SetEulerAngles(turn.euler);
    backend.Frame();
    auto pixels = backend.Renderer().ReadPixels();
    ASSERT_TRUE(pixels.has_value());
    TestSupport::MatchesReference(*pixels, Reference(turn.reference));
  }
}

TEST(SkyScreenshotTest, TheSkyShowsItsTexturesUpdatesTintedAndBlackWithoutOne) {
  Runtime runtime;
  SdlBackend backend(runtime, UiTests::SoftwareWindow(64, 32));
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  backend.UI().clearColor = {0, 0, 1, 1};  // so a sky drawn black shows
  auto camera = GameObject::Create("CameraVR")->AddComponent<Camera>();
  camera->SetClearMode(Camera::ClearMode::Sky);
  auto plain = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    PixelImage image(32, 16);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
      image.pixels[i] = r;
      image.pixels[i + 1] = g;
      image.pixels[i + 2] = b;
      image.pixels[i + 3] = 255;
    }
    return image;
  };
  const TextureId texture = backend.Renderer().CreateTexture(plain(200, 0, 0));
  auto sky = std::make_shared<Material>("Sky");
  sky->SetTexture(texture, "Grid");
  camera->SetSkyMaterial(sky);
  auto middle = [&] {
    backend.Frame();
    auto pixels = backend.Renderer().ReadPixels();
    EXPECT_TRUE(pixels.has_value());
    const std::uint8_t* p = pixels ? pixels->At(32, 16) : nullptr;
    return p ? std::vector<int>{p[0], p[1], p[2]} : std::vector<int>{};
  };
  EXPECT_EQ(middle(), (std::vector<int>{200, 0, 0}));
  ASSERT_TRUE(backend.Renderer().UpdateTexture(texture, plain(0, 100, 50)));
  EXPECT_EQ(middle(), (std::vector<int>{0, 100, 50}));
  sky->SetColor("_Tint", {1, 0.5f, 1, 1});
  EXPECT_EQ(middle(), (std::vector<int>{0, 50, 50}));
  sky->SetTexture(0, "Grid");
  EXPECT_EQ(middle(), (std::vector<int>{0, 0, 0}));
}

}  // namespace
