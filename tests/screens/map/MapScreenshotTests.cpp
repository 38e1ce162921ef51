// The day map with its lit rooms as SDL's software renderer draws it (the offscreen driver
// unless SDL_VIDEODRIVER says otherwise), against its reference image. Set
// HALFDAY_UPDATE_SCREENSHOTS=1 to rewrite the reference.
#include "engine/backends/sdl/SdlBackend.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/screens/map/MapFixture.h"
#include "tests/support/ScreenshotMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::filesystem::path Reference() {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : HALFDAY_TEST_FIXTURES_DIR) / "screens" / "day-map.png";
}

TEST(MapScreenshotTest, TheDayMapWithLitRoomsMatchesTheReferenceImage) {
  MapTests::MapScene scene;
  Engine::SdlBackend backend(scene.Runtime(), UiTests::SoftwareWindow(640, 360));
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  // Two in the roof, a found one in the classroom, one not found in the garden; the rest dark.
  scene.Write({{"Mireva", "Room", "Rooftop"}, {"Ossic", "IsFound", false}, {"Main", "IsUnlocked", false},
               {"", "DayCount", 12}});
  auto map = scene.OpenMap();
  ASSERT_TRUE(map);
  ASSERT_EQ(MapTests::PressableButtons(*map), "ClassRoom:Teyra Garden:Ossic Rooftop:Mireva Rooftop:Volmarin");
  scene.Seconds(3.2);  // past the light-up and the pictures' fade
  for (int i = 0; i < 3; ++i) backend.Frame();
  auto pixels = backend.Renderer().ReadPixels();
  ASSERT_TRUE(pixels.has_value());
  TestSupport::MatchesReference(*pixels, Reference());
}

}  // namespace
