// The window's system pointer under SDL's dummy video driver: a warp comes back as the mouse's
// position, visibility and locking report what SDL took, and an unknown density reads as 0.
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/ui/Screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Engine;

class SdlCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(backend.Open(error)) << error;
  }
  Runtime runtime;
  SdlBackend backend{runtime, SdlWindowOptions{.Title = "cursor", .Width = 320, .Height = 200, .SoftwareRenderer = true, .Hidden = true}};
};

TEST_F(SdlCursorTest, AWarpReachesTheMouseThroughSdlsOwnMotion) {
  Input::InputSystem& input = backend.Input();
  Input::InputDevice* mouse = input.FindDevice(Input::DeviceKind::Mouse);
  ASSERT_TRUE(mouse);
  input.Cursor().Warp({100, 150});
  input.Cursor().Warp({NAN, 1});  // dropped
  backend.Frame();
  const Input::InputValue& position = mouse->ControlAt(mouse->FindControl("position")).Value;
  EXPECT_NEAR(position.x, 100, 1);
  EXPECT_NEAR(position.y, 150, 1);
  // SDL's own view, y down in window units.
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  EXPECT_NEAR(x, 100, 1);
  EXPECT_NEAR(y, 200 - 150, 1);
}

TEST_F(SdlCursorTest, VisibilityAndLockReportWhatSdlTookAndTheDensityFallsBackToZero) {
  Input::SystemCursor& cursor = backend.Input().Cursor();
  cursor.SetVisible(false);
  EXPECT_FALSE(cursor.Visible());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  cursor.SetVisible(true);
  EXPECT_TRUE(cursor.Visible());

  cursor.SetLockMode(Input::CursorLockMode::Locked);
  EXPECT_EQ(cursor.LockMode() == Input::CursorLockMode::Locked, SDL_GetRelativeMouseMode() == SDL_TRUE);
  cursor.SetLockMode(Input::CursorLockMode::None);
  EXPECT_EQ(cursor.LockMode(), Input::CursorLockMode::None);
  EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);

  float dpi = 0;
  if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0) dpi = 0;
  EXPECT_EQ(Screen::Dpi(), dpi);
}

}  // namespace
