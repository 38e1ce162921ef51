/*
 * Shared setup for tests that drive a whole input system. A test queues control changes on _input,
 * calls Frame() to run one tick and compares the phase names it returns. The value and device
 * behind each name stay in events until the next Frame().
 */
#pragma once
// The shipped action asset over one device of each kind (all maps enabled), attached to a runtime on the virtual
// clock; every phase change is recorded as "Map/Action Phase".
#include "engine/input/InputAssetReader.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace InputTest {

inline std::filesystem::path ShippedAsset() {
  return std::filesystem::path(HALFDAY_SOURCE_DIR) / "assets/input/VirtualMouseInput.json";
}

struct Event {
  // The device is kept below as a copied name, so an event stays readable after its device is
  // removed.
  std::string Name;  // "Map/Action Phase"
  Engine::Input::InputValue Value;
  std::string Device;
};

class Rig {
 public:
  Rig() {
    std::string error;
    std::unique_ptr<Engine::Input::InputActionAsset> loaded =
        Engine::Input::LoadInputActionAsset(ShippedAsset(), &error);
    // Throws because a gtest ASSERT returns from its function and cannot be used in a constructor.
    if (!loaded) throw std::runtime_error(error);
    _asset = std::shared_ptr<Engine::Input::InputActionAsset>(std::move(loaded));
    keyboard = &_input.AddDevice(Engine::Input::DeviceKind::Keyboard);
    mouse = &_input.AddDevice(Engine::Input::DeviceKind::Mouse);
    touch = &_input.AddDevice(Engine::Input::DeviceKind::Touchscreen);
    pad = &_input.AddDevice(Engine::Input::DeviceKind::Gamepad);
    joystick = &_input.AddDevice(Engine::Input::DeviceKind::Joystick);
    _input.AddAsset(_asset);
    _input.AttachTo(_runtime);
    _asset->Enable();
    // The callback captures this, so a Rig must stay where it was built and not be copied or
    // moved.
    _input.ActionChange.Add([this](const Engine::Input::ActionContext& c) {
      events.push_back({c.Action->FullName() + " " + std::string(Engine::Input::ActionPhaseName(c.Phase)), c.Value,
                        c.Device ? c.Device->Name() : "none"});
    });
  }

  // Runs one frame and returns the names of the phase changes it made.
  std::vector<std::string> Frame() {
    // Cleared before the tick, so a change raised between two frames would not be returned.
    events.clear();
    _runtime.Tick();
    std::vector<std::string> names;
    for (auto& e : events) names.push_back(e.Name);
    return names;
  }
  Engine::Input::InputAction& Action(const char* name) {
    // Pass a name the asset has, as the result is returned by reference.
    Engine::Input::InputAction* action = _asset->FindAction(name);
    EXPECT_TRUE(action) << name;
    return *action;
  }

  Engine::Runtime _runtime;
  Engine::Input::InputSystem _input;
  std::shared_ptr<Engine::Input::InputActionAsset> _asset;
  Engine::Input::InputDevice *keyboard = nullptr, *mouse = nullptr, *touch = nullptr, *pad = nullptr,
                             *joystick = nullptr;
  std::vector<Event> events;
};

// Four decimals hide tiny float differences: x 0.5 and y 0 give "(0.5000, 0.0000)".
inline std::string Show(const Engine::Input::InputValue& v) { return fmt::format("({:.4f}, {:.4f})", v.x, v.y); }

}  // namespace InputTest
