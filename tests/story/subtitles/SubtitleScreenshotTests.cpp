// A subtitle line with its background, drawn by SDL's software renderer (the offscreen driver
// unless SDL_VIDEODRIVER says otherwise) in English, Thai and Chinese, against reference images.
// Set HALFDAY_UPDATE_SCREENSHOTS=1 to rewrite the references.
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/render/PngFile.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/story/subtitles/SubtitleFixture.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Engine::Localization::LocalizationSystem;

std::filesystem::path Reference(const std::string& name) {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : "tests/fixtures") / "subtitles" / ("subtitle_" + name + ".png");
}

// Small differences (a font hinting change) pass; a moved, resized or missing element does not.
bool SameImage(const Engine::PixelImage& a, const Engine::PixelImage& b, std::string& why) {
  if (a.width != b.width || a.height != b.height) {
    why = "sizes differ";
    return false;
  }
  int differing = 0;
  double total = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      int worst = 0;
      for (int c = 0; c < 3; ++c) {
        int d = std::abs(a.At(x, y)[c] - b.At(x, y)[c]);
        worst = std::max(worst, d);
        total += d;
      }
      differing += worst > 48;
    }
  const double count = double(a.width) * a.height;
  why = std::to_string(differing) + " pixels differ";
  return differing <= count * 0.002 && total / (count * 3) < 1.0;
}

TEST(SubtitleScreenshot, TheLineAndItsBackgroundMatchTheReferenceInEachLanguage) {
  auto assets = SubtitleTests::MakeAssets("screenshot");
  {
    Engine::RuntimeOptions options;
    options.Application.AssetsDir = assets;
    options.Application.DataDir = assets / "data";
    Engine::Runtime runtime(options);
    Engine::SdlBackend backend(runtime, UiTests::SoftwareWindow(640, 180));
    std::string error;
    ASSERT_TRUE(backend.Open(error)) << error;
    Engine::TrackTypeRegistry registry;
    registry.Register(Halfday::LocalizedControlTrackType());
    SubtitleTests::SubtitleScene scene;
    scene.Build(registry);
    scene.TextRect->SetSizeDelta({600, 80});
    scene.TextRect->SetAnchoredPosition({0, 90});
    scene.Canvas->Children()[0]->AddComponent<Engine::Image>()->SetColor({0.35f, 0.5f, 0.6f, 1});
    backend.Frame();

    const std::vector<std::pair<int, std::string>> languages{{0, "en"}, {1, "th"}, {2, "zh-Hans"}};
    for (const auto& [locale, name] : languages) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(LocalizationSystem::Current().SetSelectedLocale(locale));
      scene.Manager->OnInvokeEntry("Teyra_Line1");
      backend.Frame();
      backend.Frame();
      auto pixels = backend.Renderer().ReadPixels();
      ASSERT_TRUE(pixels.has_value());
      if (std::getenv("HALFDAY_UPDATE_SCREENSHOTS")) {
        ASSERT_TRUE(Engine::SavePng(*pixels, Reference(name)));
        continue;
      }
      auto expected = Engine::LoadPng(Reference(name));
      ASSERT_TRUE(expected.has_value()) << "missing reference " << Reference(name);
      std::string why;
      const bool same = SameImage(*pixels, *expected, why);
      const auto actual = std::filesystem::current_path() / ("subtitle_" + name + "-actual.png");
      if (!same) Engine::SavePng(*pixels, actual);
      EXPECT_TRUE(same) << why << "; the rendered image is in " << actual;
    }
  }
  std::filesystem::remove_all(assets);
}

}  // namespace
