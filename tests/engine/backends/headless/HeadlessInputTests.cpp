// Without a window there are no devices; what tests add and set moves at the frame's input poll,
// before anything of the frame's update sees it.
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/input/InputAssetReader.h"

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
