// The result screen at rest, drawn by SDL's software renderer (the offscreen driver unless
// SDL_VIDEODRIVER says otherwise), with the cards' names in Thai and in Chinese, against
// reference images. Set HALFDAY_UPDATE_SCREENSHOTS=1 to rewrite the references.
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/localization/Localization.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/screens/result/ResultFixture.h"
#include "tests/support/ScreenshotMatch.h"

#include <cstdlib>

namespace {

using ResultTests::ResultScene;
using ResultTests::Value;

std::filesystem::path Reference(const std::string& name) {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : "tests/fixtures") / "screens" / ("result_" + name + ".png");
}

class ResultScreenshot : public TestSupport::StoryTest {};

TEST_F(ResultScreenshot, TheScreenAtRestMatchesTheReferenceInThaiAndChinese) {
  const std::vector<std::pair<int, std::string>> languages{{1, "th"}, {2, "zh-Hans"}};
  for (const auto& [locale, name] : languages) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(_data);
    auto database =
        ResultTests::DatabaseWithPortraits(_data / "db", {{"Teyra", "Portrait_Teyra"}, {"Daska", "Portrait_Daska"}});
    ResultScene scene(_data, {.Database = database});
    Engine::SdlBackend backend(scene.Run.Runtime(), UiTests::SoftwareWindow(1280, 720));
    std::string error;
    ASSERT_TRUE(backend.Open(error)) << error;
    ASSERT_TRUE(Engine::Localization::LocalizationSystem::Current().SetSelectedLocale(locale));
    scene.Write({{Value::Item, "Brain", "", 42},
                 {Value::Item, "TempBrain", "", 8},
                 {Value::Item, "Sense", "", 17},
                 {Value::Item, "TempSense", "", 3},
                 {Value::Actor, "Teyra", "Relationship", 40},
                 {Value::Actor, "Teyra", "TempRelationship", 12},
                 {Value::Actor, "Daska", "Relationship", 30},
                 {Value::Actor, "Daska", "TempRelationship", -6},
                 {Value::Actor, "Daska", "IsFound", true}});
    ASSERT_TRUE(scene.Open());
    scene.For(12, 0.05);  // every frame is drawn: fewer, longer ones
    backend.Frame();
    backend.Frame();
    auto pixels = backend.Renderer().ReadPixels();
    ASSERT_TRUE(pixels.has_value());
    TestSupport::MatchesReference(*pixels, Reference(name));
  }
}

}  // namespace
