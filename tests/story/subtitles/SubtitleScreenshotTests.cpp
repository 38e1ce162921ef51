// A subtitle line with its background, drawn by SDL's software renderer (the offscreen driver
// unless SDL_VIDEODRIVER says otherwise) in English, Thai and Chinese, against reference images.
// Set HALFDAY_UPDATE_SCREENSHOTS=1 to rewrite the references.
#include "engine/backends/sdl/SdlBackend.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/story/subtitles/SubtitleFixture.h"
#include "tests/support/ScreenshotMatch.h"

#include <cstdlib>

namespace {

using Engine::Localization::LocalizationSystem;

// Without the environment variable the path is relative, so the test must then be run from the
// folder that holds tests/fixtures.
std::filesystem::path Reference(const std::string& name) {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : "tests/fixtures") / "subtitles" / ("subtitle_" + name + ".png");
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
    // The window is only 180 high, so the line is made smaller and centred at half of that, 90.
    scene.TextRect->SetAnchoredPosition({0, 90});
    // The translucent background needs a colour behind it, or its opacity would hardly show in the
    // image.
    scene.Canvas->Children()[0]->AddComponent<Engine::Image>()->SetColor({0.35f, 0.5f, 0.6f, 1});
    backend.Frame();

    // The numbers are positions in locales.json, so reordering that list would compare the wrong
    // language.
    const std::vector<std::pair<int, std::string>> languages{{0, "en"}, {1, "th"}, {2, "zh-Hans"}};
    for (const auto& [locale, name] : languages) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(LocalizationSystem::Current().SetSelectedLocale(locale));
      scene.Manager->OnInvokeEntry("Teyra_Line1");
      backend.Frame();
      // The second frame means the pixels are not taken from the first one after the text changed.
      backend.Frame();
      auto pixels = backend.Renderer().ReadPixels();
      ASSERT_TRUE(pixels.has_value());
      TestSupport::MatchesReference(*pixels, Reference(name));
    }
  }
  std::filesystem::remove_all(assets);
}

}  // namespace
