// Without a window there are no devices; what tests add and set moves at the frame's input poll,
// before anything of the frame's update sees it.
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/input/InputAssetReader.h"
#include "engine/ui/Screen.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

const char* kAsset = R"({"name": "Test", "maps": [{"name": "Map", "actions": [{"name": "Go", "type": "Button"}],
  "bindings": [{"path": "*/{Submit}", "action": "Go"}]}]})";

TEST(HeadlessInput, NoDevicesAndControlsSetByTestsActAtTheInputPoll) {
  Engine::Runtime runtime;
  Engine::HeadlessBackend backend(runtime);
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  Engine::Input::InputSystem& input = backend.Input();
  EXPECT_TRUE(input.Devices().empty());

  std::shared_ptr<Engine::Input::InputActionAsset> asset = Engine::Input::ReadInputActionAsset(kAsset, "test.json");
  asset->Enable();
  input.AddAsset(asset);
  Engine::Input::InputAction& go = *asset->FindAction("Map/Go");
  std::vector<bool> seenAtEarly;
  runtime.AddHook(Engine::FrameHook::Early, [&] { seenAtEarly.push_back(go.IsPressed()); });

  backend.Frame();
  Engine::Input::InputDevice& keyboard = input.AddDevice(Engine::Input::DeviceKind::Keyboard);
  input.SetButton(keyboard, "enter", true);
  EXPECT_FALSE(go.IsPressed());  // set, not yet polled
  backend.Frame();
  input.SetButton(keyboard, "enter", false);
  backend.Frame();
  EXPECT_EQ(seenAtEarly, (std::vector<bool>{false, true, false}));
}

}  // namespace

namespace {

// The system pointer without a window: the calls are kept, and a warp moves the mouse as the
// real pointer's move would, at the next input poll.
TEST(HeadlessInput, TheCursorKeepsItsCallsAndAWarpMovesTheMouse) {
  Engine::Runtime runtime;
  Engine::HeadlessBackend backend(runtime);
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  Engine::Input::SystemCursor& cursor = backend.Input().Cursor();
  EXPECT_EQ(&cursor, &backend.Cursor());
  EXPECT_EQ(Engine::Input::InputSystem::Current(), &backend.Input());

  cursor.Warp({10, 20});  // no mouse yet: kept, nothing to move
  Engine::Input::InputDevice& mouse = backend.Input().AddDevice(Engine::Input::DeviceKind::Mouse);
  cursor.Warp({120, 240});
  cursor.Warp({NAN, 5});
  EXPECT_EQ(backend.Cursor().WarpCount(), 2);
  EXPECT_EQ(backend.Cursor().LastWarp(), (Engine::Vector2{120, 240}));
  const int position = mouse.FindControl("position");
  EXPECT_EQ(mouse.ControlAt(position).Value.AsVector2(), (Engine::Vector2{0, 0}));
  backend.Frame();
  EXPECT_EQ(mouse.ControlAt(position).Value.AsVector2(), (Engine::Vector2{120, 240}));

  EXPECT_TRUE(cursor.Visible());
  cursor.SetVisible(false);
  cursor.SetLockMode(Engine::Input::CursorLockMode::Confined);
  EXPECT_FALSE(cursor.Visible());
  EXPECT_EQ(cursor.LockMode(), Engine::Input::CursorLockMode::Confined);
}

TEST(HeadlessInput, AnUnknownOrNonsensicalDensityReadsAsZero) {
  for (float given : {-1.0f, 0.0f, NAN, INFINITY}) {
    Engine::Screen::SetDpi(given);
    EXPECT_EQ(Engine::Screen::Dpi(), 0.0f) << given;
  }
  Engine::Screen::SetDpi(326);
  EXPECT_EQ(Engine::Screen::Dpi(), 326.0f);
  Engine::Screen::SetDpi(0);
}

}  // namespace
