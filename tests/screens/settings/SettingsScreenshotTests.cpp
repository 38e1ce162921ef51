// The main menu's settings panel in simplified Chinese, drawn by SDL's software renderer (the
// offscreen driver unless SDL_VIDEODRIVER says otherwise) against its reference image. Set
// HALFDAY_UPDATE_SCREENSHOTS=1 to rewrite the reference.
#include "core/keys/CanvasKeys.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/screens/settings/SettingsWorld.h"
#include "tests/support/ScreenshotMatch.h"

#include <cstdlib>

namespace {

using namespace SettingsTests;

std::filesystem::path Reference() {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : HALFDAY_TEST_FIXTURES_DIR) / "screens" / "settings-zh-hans.png";
}

TEST(SettingsScreenshot, ThePanelInChineseMatchesTheReferenceImage) {
  Runtime runtime{Assets()};
  SdlBackend backend(runtime, UiTests::SoftwareWindow(960, 600));
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  SettingsScene world(runtime, kMenu);
  world.Language()->AudioLanguage = LanguageEnum::ZHHANS;
  world.Frames(3);
  auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN);
  ASSERT_TRUE(settings);
  settings->Activepanel();
  for (int i = 0; i < 5; ++i) backend.Frame();
  ASSERT_EQ(SettingsScene::Find(*settings->_panel, "Title")->GetComponent<Text>()->GetText(), "设置");
  auto pixels = backend.Renderer().ReadPixels();
  ASSERT_TRUE(pixels.has_value());
  TestSupport::MatchesReference(*pixels, Reference());
}

}  // namespace
