// Four Thai responses laid out in rows under the response timer, drawn by SDL's software
// renderer (the offscreen driver unless SDL_VIDEODRIVER says otherwise) and compared with the
// reference image. Set HALFDAY_UPDATE_SCREENSHOTS=1 to rewrite it.
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/ui/UIComponents.h"
#include "screens/dialogue/UISendMessage.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/screens/dialogue/ResponseMenuFixture.h"
#include "tests/support/ScreenshotMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::filesystem::path Reference() {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : HALFDAY_TEST_FIXTURES_DIR) / "screens" / "response-rows-th.png";
}

TEST(ResponseRowsScreenshot, FourThaiResponsesInTwoRowsUnderTheTimer) {
  Engine::RegisterUIComponents();
  Halfday::RegisterDialogueScreenComponents();
  Engine::Runtime runtime{DialogueTests::FixtureAssets()};
  Engine::SdlBackend backend(runtime, UiTests::SoftwareWindow(1280, 720));
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  const std::string language = Engine::Text::DefaultLanguage();
  Engine::Text::SetDefaultLanguage("th");
  DialogueTests::ResponseMenu menu;
  menu.Fill(4, {"ไปกินข้าวกัน", "ขอโทษนะ", "ไม่เป็นไร", "เดี๋ยวค่อยคุย"});
  for (int i = 0; i < 3; ++i) backend.Frame();
  auto pixels = backend.Renderer().ReadPixels();
  Engine::Text::SetDefaultLanguage(language);
  ASSERT_TRUE(pixels.has_value());
  TestSupport::MatchesReference(*pixels, Reference());
}

}  // namespace
