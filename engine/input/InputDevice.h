#pragma once
// Input devices and their controls. A device has a kind, the layouts a path can name it by
// ("<Mouse>" and "<Pointer>" both name a mouse) and a fixed list of controls. A control holds
// a button or axis value (x), a 2D vector (x, y) or a 3D one (x, y, z: the gyroscope's). Sticks
// and the d-pad are groups: the vector and its up/down/left/right/x/y parts stay in step
// whichever side is set. Deltas (a pointer's movement) add up over one update and rest at zero in
// an update that brings none.
#include "engine/kernel/Math.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Input {

enum class DeviceKind { Keyboard, Mouse, Touchscreen, Gamepad, Joystick, Gyroscope };
std::string_view DeviceKindName(DeviceKind kind);

enum class ControlKind { Button, Axis, Vector2, Vector3 };

// A control's value; buttons and axes use x only, 2D vectors x and y.
struct InputValue {
  float x = 0, y = 0;
  ControlKind Kind = ControlKind::Button;
  float z = 0;
  float Magnitude() const;
  bool IsFinite() const;
  Vector2 AsVector2() const { return {x, y}; }
  Vector3 AsVector3() const { return {x, y, z}; }
  friend bool operator==(const InputValue& a, const InputValue& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// A button counts as pressed from here (decided press point).
inline constexpr float DefaultPressPoint = 0.5f;

struct Control {
  std::string Name;  // its path below the device: "buttonSouth", "dpad/up", "touch0/press"
  ControlKind Kind = ControlKind::Button;
  std::vector<std::string> Usages;  // "Submit", "Cancel"
  InputValue Value;
  // Derived from others (a stick's directions, any group's x and y): no any-press for it.
  bool Synthetic = false;
  bool Delta = false;  // a movement: adds up over one update, rests at zero without one
  int Group = -1;      // the stick or d-pad vector this control is part of (or is)
  enum class Part { None, Up, Down, Left, Right, X, Y } GroupPart = Part::None;
};

class InputDevice {
 public:
  static constexpr int MaxTouches = 10;
  static constexpr int MaxJoystickButtons = 16;

  // A device of the kind with its standard controls; name is how logs and hooks show it.
  InputDevice(DeviceKind kind, std::string name);

  DeviceKind Kind() const { return _kind; }
  const std::string& Name() const { return _name; }
  int Id() const { return _id; }
  // Whether a "<Layout>" in a path names this device (case-insensitive).
  bool HasLayout(std::string_view layout) const;

  const std::vector<Control>& Controls() const { return _controls; }
  // The control's index by name (case-insensitive), or -1.
  int FindControl(std::string_view name) const;
  const Control& ControlAt(std::size_t index) const { return _controls[index]; }

  // Sets a control and whatever moves with it; fills changed with every control whose value
  // changed (empty when nothing did). A button or axis takes value.x only.
  void Set(std::size_t index, InputValue value, std::vector<int>& changed);

 private:
  Control& Add(std::string name, ControlKind kind, std::vector<std::string> usages = {});
  void AddGroup(const std::string& name, bool directionsAreButtons);
  void SetRaw(std::size_t index, float x, float y, std::vector<int>& changed, float z = 0);

  DeviceKind _kind;
  std::string _name;
  int _id;
  std::vector<std::string> _layouts;
  std::vector<Control> _controls;
};

}  // namespace Engine::Input
