/*
 * Polls the input devices and turns their state into pointer events. OnUpdate, registered with
 * PLXSystemManager while the component is enabled, compares PointerPress with _wasPressed and
 * takes the position from ScreenPointerPosition. The helpers pass a null on, so a missing input
 * system, device or control reads as not pressed.
 */
#include "flowchart/graph/TouchInputSource.h"

#include "flowchart/graph/PLXSystemManager.h"

#include "engine/input/InputSystem.h"

#include <cmath>

namespace Halfday::Graph {

namespace {

using Engine::Input::DeviceKind;
using Engine::Input::InputDevice;

const InputDevice* Device(DeviceKind kind) {
  auto* input = Engine::Input::InputSystem::Current();
  return input ? input->FindDevice(kind) : nullptr;
}

const Engine::Input::InputValue* Value(const InputDevice* device, const char* control) {
  int index = device ? device->FindControl(control) : -1;
  return index >= 0 ? &device->ControlAt(static_cast<std::size_t>(index)).Value : nullptr;
}

bool Pressed(const InputDevice* device, const char* control) {
  const auto* value = Value(device, control);
  return value && value->x >= Engine::Input::DefaultPressPoint;
}

// The pressing pointer: the primary touch, else the left mouse button.
const InputDevice* PressingDevice() {
  if (const auto* touch = Device(DeviceKind::Touchscreen); Pressed(touch, "press")) return touch;
  if (const auto* mouse = Device(DeviceKind::Mouse); Pressed(mouse, "leftButton")) return mouse;
  return nullptr;
}

}  // namespace

void TouchInputSource::DescribeFields(Engine::FieldList<TouchInputSource>& f) { f.Add("aux0Key", &TouchInputSource::aux0Key); }

// With no finger down and no mouse the stored position is returned unchanged, so a caller asking
// after a release still gets the place last read.
Engine::Vector3 TouchInputSource::ScreenPointerPosition() {
  // A mouse always points, so hover follows it; a finger is only known while it is down.
  const InputDevice* device = PressingDevice();
  if (!device) device = Device(DeviceKind::Mouse);
  if (const auto* position = Value(device, "position")) _lastPointerPos = {position->x, position->y, 0};
  return _lastPointerPos;
}

bool TouchInputSource::PointerPress() const { return PressingDevice() != nullptr; }

bool TouchInputSource::Aux0KeyPress() const { return Pressed(Device(DeviceKind::Keyboard), aux0Key.c_str()); }

void TouchInputSource::OnUpdate() {
  if (!Owner().ActiveInHierarchy()) return;
  const bool pressed = PointerPress();
  // Presses read as false, true, true, false over four runs give began on the second and released
  // on the fourth.
  const bool began = pressed && !_wasPressed, released = !pressed && _wasPressed;
  _wasPressed = pressed;
  if (began) {
    _initialMousePos = ScreenPointerPosition();
    e_OnPointerDown.Invoke();
  }
  if (pressed) {
    Engine::Vector3 now = ScreenPointerPosition();
    // The distance is taken from where the press began, not from the last run: a pointer resting
    // 0.3 pixel away keeps raising drag, and one back within 0.1 does not.
    if (std::hypot(now.x - _initialMousePos.x, now.y - _initialMousePos.y) > DragThreshold) e_OnDrag.Invoke();
  }
  if (released) e_OnPointerUp.Invoke();
  e_OnPointerHover.Invoke();
}

void TouchInputSource::OnEnable() {
  _wasPressed = PointerPress();  // a finger already down when editing starts is not a press
  PLXSystemManager::AddToUpdate(this, [this] { OnUpdate(); });
}

// The registered lambda holds a bare this, so its entry has to be gone before the component is.
void TouchInputSource::OnDisable() { PLXSystemManager::RemoveFromUpdate(this); }

}  // namespace Halfday::Graph
