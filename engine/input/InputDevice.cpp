/*
 * Builds the fixed control list of each device kind and keeps the control values. AddGroup lays
 * out a stick or d-pad as a vector followed at once by its six parts, and Set relies on that order
 * to find them by offset. Set checks the incoming value, then stores it alone or updates the whole
 * group; each store goes through SetRaw, which records the changed indices for the caller. Deltas
 * are only flagged here: Set stores one like any other value and does not add it up.
 */
#include "engine/input/InputDevice.h"

#include <strings.h>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace Engine::Input {

namespace {
// The sizes must be compared first: strncasecmp reads up to a.size() characters of both, and a
// string_view need not end in a null character.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}
// Atomic, so devices made on different threads get different ids. An id is not handed back when
// its device goes.
std::atomic<int> gNextDeviceId{1};
}  // namespace

std::string_view DeviceKindName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard: return "Keyboard";
    case DeviceKind::Mouse: return "Mouse";
    case DeviceKind::Touchscreen: return "Touchscreen";
    case DeviceKind::Gamepad: return "Gamepad";
    case DeviceKind::Joystick: return "Joystick";
    case DeviceKind::Gyroscope: return "Gyroscope";
  }
  // Reached only by a value outside the enum.
  return "?";
}

// Buttons and axes give the absolute value, so an axis at -0.8 has magnitude 0.8.
float InputValue::Magnitude() const {
  if (Kind == ControlKind::Vector2) return std::sqrt(x * x + y * y);
  if (Kind == ControlKind::Vector3) return std::sqrt(x * x + y * y + z * z);
  return std::fabs(x);
}

bool InputValue::IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

InputDevice::InputDevice(DeviceKind kind, std::string name)
    : _kind(kind), _name(std::move(name)), _id(gNextDeviceId++) {
  _layouts.emplace_back(DeviceKindName(kind));
  switch (kind) {
    case DeviceKind::Keyboard: {
      for (char c = 'a'; c <= 'z'; ++c) Add(std::string(1, c), ControlKind::Button);
      for (char c = '0'; c <= '9'; ++c) Add(std::string("digit") + c, ControlKind::Button);
      for (int f = 1; f <= 12; ++f) Add("f" + std::to_string(f), ControlKind::Button);
      Add("escape", ControlKind::Button, {"Cancel"});
      Add("enter", ControlKind::Button, {"Submit"});
      Add("numpadEnter", ControlKind::Button, {"Submit"});
      for (const char* key : {"space", "tab", "backspace", "delete", "backquote", "upArrow", "downArrow", "leftArrow",
                              "rightArrow", "leftShift", "rightShift", "leftCtrl", "rightCtrl", "leftAlt", "rightAlt",
                              "home", "end", "pageUp", "pageDown"})
        Add(key, ControlKind::Button);
      break;
    }
    case DeviceKind::Mouse:
      _layouts.emplace_back("Pointer");
      Add("position", ControlKind::Vector2);
      // The reference from Add is used at once, because the next Add may move the controls in
      // memory.
      Add("delta", ControlKind::Vector2).Delta = true;
      Add("scroll", ControlKind::Vector2);
      Add("press", ControlKind::Button);
      for (const char* button : {"leftButton", "rightButton", "middleButton"}) Add(button, ControlKind::Button);
      break;
    case DeviceKind::Touchscreen:
      _layouts.emplace_back("Pointer");
      Add("position", ControlKind::Vector2);
      Add("delta", ControlKind::Vector2).Delta = true;  // the primary touch's
      Add("press", ControlKind::Button);
      // touchN and touchN/position are separate controls without a group, so setting one does not
      // move the other.
      for (int i = 0; i < MaxTouches; ++i) {
        std::string touch = "touch" + std::to_string(i);
        Add(touch, ControlKind::Vector2);
        Add(touch + "/press", ControlKind::Button);
        Add(touch + "/position", ControlKind::Vector2);
      }
      break;
    case DeviceKind::Gamepad:
      Add("buttonSouth", ControlKind::Button, {"Submit"});
      Add("buttonEast", ControlKind::Button, {"Cancel"});
      for (const char* button : {"buttonWest", "buttonNorth", "leftShoulder", "rightShoulder", "start", "select",
                                 "leftStickPress", "rightStickPress"})
        Add(button, ControlKind::Button);
      Add("leftTrigger", ControlKind::Axis);
      Add("rightTrigger", ControlKind::Axis);
      AddGroup("leftStick", false);
      AddGroup("rightStick", false);
      AddGroup("dpad", true);
      break;
    case DeviceKind::Joystick:
      AddGroup("stick", false);
      Add("trigger", ControlKind::Button);
      // button2 to button16 make 15, and the trigger brings the count to MaxJoystickButtons.
      for (int i = 2; i <= MaxJoystickButtons; ++i) Add("button" + std::to_string(i), ControlKind::Button);
      break;
    case DeviceKind::Gyroscope:
      Add("angularVelocity", ControlKind::Vector3);  // radians a second about x, y and z, as SDL gives it
      Add("attitude", ControlKind::Vector3);         // Euler angles in degrees, where a sensor gives them
      break;
  }
}

Control& InputDevice::Add(std::string name, ControlKind kind, std::vector<std::string> usages) {
  Control control;
  control.Name = std::move(name);
  control.Kind = kind;
  control.Usages = std::move(usages);
  // The value carries the kind too, because Magnitude picks its formula by it. SetRaw writes only
  // x, y and z, so it stays as set here.
  control.Value.Kind = kind;
  _controls.push_back(std::move(control));
  return _controls.back();
}

void InputDevice::AddGroup(const std::string& name, bool directionsAreButtons) {
  // The index the vector is about to get. The vector belongs to its own group, with GroupPart left
  // at None.
  const int group = static_cast<int>(_controls.size());
  Add(name, ControlKind::Vector2);
  _controls.back().Group = group;
  using P = Control::Part;
  // Set reaches these as group + 1 to group + 6, so the order must change in both places or not at
  // all. A gamepad's leftStick is control 12, its up 13 and its y 18.
  const std::pair<const char*, P> parts[] = {{"up", P::Up},       {"down", P::Down}, {"left", P::Left},
                                             {"right", P::Right}, {"x", P::X},       {"y", P::Y}};
  for (auto [part, which] : parts) {
    Add(name + "/" + part, which == P::X || which == P::Y ? ControlKind::Axis : ControlKind::Button);
    _controls.back().Group = group;
    _controls.back().GroupPart = which;
    _controls.back().Synthetic = !directionsAreButtons || which == P::X || which == P::Y;
  }
}

bool InputDevice::HasLayout(std::string_view layout) const {
  return std::any_of(_layouts.begin(), _layouts.end(), [&](const std::string& l) { return SameName(l, layout); });
}

int InputDevice::FindControl(std::string_view name) const {
  for (std::size_t i = 0; i < _controls.size(); ++i)
    if (SameName(_controls[i].Name, name)) return static_cast<int>(i);
  return -1;
}

// Compares exactly, without a tolerance, so storing an equal value reports nothing. The index is
// not checked here; Set has done that.
void InputDevice::SetRaw(std::size_t index, float x, float y, std::vector<int>& changed, float z) {
  InputValue& value = _controls[index].Value;
  if (value.x == x && value.y == y && value.z == z) return;
  value.x = x;
  value.y = y;
  value.z = z;
  changed.push_back(static_cast<int>(index));
}

void InputDevice::Set(std::size_t index, InputValue value, std::vector<int>& changed) {
  // Cleared before the early returns, so a refused call leaves no indices from the last one.
  changed.clear();
  if (index >= _controls.size()) return;
  const Control& control = _controls[index];
  // Tested before unused components are zeroed, so a NaN in y refuses even a button's value. A
  // stored NaN would never equal itself, and SetRaw would report a change each time.
  if (!value.IsFinite()) return;
  if (control.Kind == ControlKind::Button || control.Kind == ControlKind::Axis) value.y = 0;
  if (control.Kind != ControlKind::Vector3) value.z = 0;
  if (control.Group < 0) {
    SetRaw(index, value.x, value.y, changed, value.z);
    return;
  }
  // The vector and its parts (which follow the group's vector control in a fixed order).
  const auto group = static_cast<std::size_t>(control.Group);
  const std::size_t up = group + 1, down = group + 2, left = group + 3, right = group + 4, ax = group + 5,
                    ay = group + 6;
  using P = Control::Part;
  // Splits the vector into one-sided directions: (-0.6, 0.3) gives up 0.3, down 0, left 0.6 and
  // right 0, with x and y passed on as they are.
  auto partsFromVector = [&](float x, float y, bool directions) {
    if (directions) {
      SetRaw(up, std::max(y, 0.0f), 0, changed);
      SetRaw(down, std::max(-y, 0.0f), 0, changed);
      SetRaw(left, std::max(-x, 0.0f), 0, changed);
      SetRaw(right, std::max(x, 0.0f), 0, changed);
    }
    SetRaw(ax, x, 0, changed);
    SetRaw(ay, y, 0, changed);
  };
  // Starts from the current vector so that setting one axis keeps the other: (0.2, 0.5) with x set
  // to -1 becomes (-1, 0.5).
  Vector2 v = _controls[group].Value.AsVector2();
  switch (control.GroupPart) {
    case P::None:
      SetRaw(group, value.x, value.y, changed);
      partsFromVector(value.x, value.y, true);
      return;
    case P::X:
    case P::Y:
      (control.GroupPart == P::X ? v.x : v.y) = value.x;
      SetRaw(group, v.x, v.y, changed);
      partsFromVector(v.x, v.y, true);
      return;
    default: {
      // A direction held on its own (a d-pad button): up and down may both be held.
      SetRaw(index, std::clamp(value.x, 0.0f, 1.0f), 0, changed);
      // Opposite directions cancel: left and right both at 1 give x = 0, and right alone gives 1.
      const float x = _controls[right].Value.x - _controls[left].Value.x;
      const float y = _controls[up].Value.x - _controls[down].Value.x;
      SetRaw(group, x, y, changed);
      // The directions are left alone: up and down both at 1 give y = 0, and deriving them from
      // that would release both.
      partsFromVector(x, y, false);
      return;
    }
  }
}

}  // namespace Engine::Input
