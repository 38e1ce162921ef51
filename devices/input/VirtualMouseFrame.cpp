// The virtual mouse's frame update: the idle switch, pointer sampling, mouse buttons, touches,
// the software cursor and the stick-driven pointer.
#include "core/events/GamePlayEvents.h"
#include "devices/input/CursorPlacement.h"
#include "devices/input/VirtualMouse.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace Halfday {

using Engine::Alive;
using Engine::Vector2;
using Engine::Input::DeviceKind;
using Engine::Input::InputDevice;

namespace {

// Callers compare this with squared thresholds, which spares a square root; MoveCursor takes the
// root where it needs the real length.
float SquaredLength(Vector2 v) { return v.x * v.x + v.y * v.y; }

// Every device of a kind has the same controls, so their indices are found once.
struct MouseControls {
  int Position, Left, Right;
};
const MouseControls& ControlsOf(const InputDevice& mouse) {
  // The static is filled from the mouse passed to the first call; later calls ignore their
  // argument and return the same indices.
  static const MouseControls controls{mouse.FindControl("position"), mouse.FindControl("leftButton"),
                                      mouse.FindControl("rightButton")};
  return controls;
}
struct TouchControls {
  std::array<int, InputDevice::MaxTouches> Press, Position;
};
const TouchControls& ControlsOfTouches(const InputDevice& touchscreen) {
  static const TouchControls controls = [&] {
    TouchControls c;
    for (int finger = 0; finger < InputDevice::MaxTouches; ++finger) {
      const std::string touch = "touch" + std::to_string(finger);
      c.Press[finger] = touchscreen.FindControl(touch + "/press");
      c.Position[finger] = touchscreen.FindControl(touch + "/position");
    }
    return c;
  }();
  return controls;
}

bool Held(const InputDevice& device, int index) {
  return device.ControlAt(index).Value.x >= Engine::Input::DefaultPressPoint;
}

struct Touches {
  int Count = 0;
  Vector2 First;
};

// The held touches need not be the lowest ones: with only touches 1 and 3 pressed, Count is 2 and
// First is the position of touch 1. First means nothing while Count is 0.
Touches CountTouches(const InputDevice& touchscreen) {
  const TouchControls& controls = ControlsOfTouches(touchscreen);
  Touches out;
  for (int finger = 0; finger < InputDevice::MaxTouches; ++finger) {
    if (!Held(touchscreen, controls.Press[finger])) continue;
    if (out.Count++ == 0) out.First = touchscreen.ControlAt(controls.Position[finger]).Value.AsVector2();
  }
  return out;
}

}  // namespace

int VirtualMouse::TouchCount(const InputDevice& touchscreen) { return CountTouches(touchscreen).Count; }

// The event system is refreshed first, because the selection check below reads the cached one. The
// selection, timeline and touch steps run without a mouse too; only pointer sampling needs one.
void VirtualMouse::Update() {
  if (!_input || !_input->Valid()) return;
  RefreshEventSystem();
  // The deadline is dropped before the stick is tested, so it fires once. If the stick is still
  // deflected at that moment, the state stays as it is until a new countdown is started.
  if (_idleDeadline && Engine::Runtime::Current().Time().UnscaledTime >= *_idleDeadline) {
    _idleDeadline.reset();
    if (SquaredLength(_inputDelta) <= InputThresholdSq) SetCursorState(E_CursorState::Navigate);
  }
  if (auto events = _cachedEventSystem.lock(); Alive(events)) {
    Engine::GameObject* selected = events->CurrentSelectedGameObject();
    // Only a change of selection is passed on. A destroyed object locks to null, so its loss
    // counts as a change as well.
    if (selected != _watchedSelection.lock().get()) {
      _watchedSelection = selected ? selected->weak_from_this() : std::weak_ptr<Engine::GameObject>();
      TakeSelectionFrom(selected);
    }
  }
  // The reference position follows the pointer only every MouseFrameInterval frames, so slow
  // movement can add up across frames before UpdatePointer compares the distance with its
  // threshold.
  if (++_frameCounter % MouseFrameInterval == 0) _previousPosition = _currentPosition;
  UpdateTimelineControl();
  RememberTouches();

  Engine::Input::InputSystem* input = LiveInputSystem();
  InputDevice* mouse = input ? input->FindDevice(DeviceKind::Mouse) : nullptr;
  if (!mouse) return;
  UpdatePointer(*mouse);
}

void VirtualMouse::UpdatePointer(InputDevice& mouse) {
  const MouseControls& controls = ControlsOf(mouse);
  const Vector2 mousePosition = mouse.ControlAt(controls.Position).Value.AsVector2();
  // A non-finite reading leaves the last good position in place, so it can't spread into the
  // distances and cursor placement below.
  if (std::isfinite(mousePosition.x) && std::isfinite(mousePosition.y)) _currentPosition = mousePosition;
  Vector2 framePointer = _currentPosition;
  // This tests the held state, not the press, so the tap event goes out on each frame a button
  // stays down.
  if (Held(mouse, controls.Left) || Held(mouse, controls.Right)) {
    SetCursorState(E_CursorState::Cursor);
    GamePlayEvents::OnTapScreen().OnNext();
    CancelIdleCountdown();
  }

  int touches = 0;
  bool multiTouch = false;
  // The input system is used unchecked here and in MoveCursor: Update calls this method only after
  // finding a mouse through it.
  InputDevice* touchscreen = LiveInputSystem()->FindDevice(DeviceKind::Touchscreen);
  if (touchscreen) {
    const Touches now = CountTouches(*touchscreen);
    touches = now.Count;
    // A second finger ends a running pan and blocks new ones, so that a pinch does not drag the
    // flowchart as well.
    if (touches >= 2) {
      multiTouch = true;
      _wasMultiTouch = true;
      _blockPanUntilFreshSingleTouch = true;
      _inputDelta = {};
      EndPan();
      CancelIdleCountdown();
      SetCursorState(E_CursorState::Cursor);
    } else if (touches == 1) {
      framePointer = now.First;
      if (!_isTouchActive) {
        _isTouchActive = true;
        SetCursorState(E_CursorState::Cursor);
        GamePlayEvents::OnTapScreen().OnNext();
        // The reference position starts at the touch point, so the jump from the old pointer
        // position to the finger does not count as movement.
        _previousPosition = now.First;
        _blockPanUntilFreshSingleTouch = false;
      }
      _lastTouchPosition = _currentPosition = _newPosition = now.First;
      _inputDelta = {};
      // This branch runs once, on the frame the last finger lifts. It works because
      // _lastActiveTouchCount still holds the previous frame's count until it is overwritten
      // below.
      CancelIdleCountdown();
    } else if (_isTouchActive || _lastActiveTouchCount > 0) {
      _isTouchActive = false;
      _previousPosition = _newPosition = _currentPosition;
      _inputDelta = {};
      vrPanDelta = {};
      EndPan();
      RestartIdleCountdown();
    }
    // Going from two fingers to one must not turn into a pan, so the block is set again even if
    // the single-touch branch has just cleared it. All fingers have to lift, and one has to land
    // anew, before it clears.
    if (!multiTouch && _lastActiveTouchCount > 1) {
      vrPanDelta = {};
      if (touches == 1) _currentPosition = _previousPosition = _newPosition = _lastTouchPosition = framePointer;
      _blockPanUntilFreshSingleTouch = true;
    }
  }
  _lastActiveTouchCount = touches;

  if (_cursorState == E_CursorState::Navigate && !_blockPanUntilFreshSingleTouch &&
      SquaredLength(_currentPosition - _previousPosition) > PointerMoveThresholdSq) {
    SetCursorState(E_CursorState::Cursor);
    StickReleased();
    GamePlayEvents::OnTapScreen().OnNext();
  }
  MoveCursor(framePointer);
}

void VirtualMouse::MoveCursor(Vector2 framePointer) {
  if (Alive(virtualCursor)) {
    if (auto* rect = Engine::RectTransform::Of(virtualCursor->Owner())) PlaceCursor(*rect, framePointer);
  }
  _deltaPosition = _inputDelta * cursorSpeed;
  // With the stick at rest or a finger down, vrPanDelta stays as it was, so a value set by OnVRPan
  // is not wiped here.
  if ((_deltaPosition.x == 0 && _deltaPosition.y == 0) || _isTouchActive) return;
  const Vector2 screen = Engine::Screen::Size();
  _newPosition = _currentPosition + _deltaPosition;
  // The edge is tested before clamping. On a 1920 by 1080 screen, a new position of (1930, 540)
  // after a 10 unit step gives direction (1, 0) and a vrPanDelta of (10, 0).
  const bool atEdge =
      _newPosition.x <= 0 || _newPosition.x >= screen.x || _newPosition.y <= 0 || _newPosition.y >= screen.y;
  vrPanDelta = atEdge ? DirectionFromCenter(_newPosition) * std::sqrt(SquaredLength(_deltaPosition)) : Vector2{};
  // EdgePan reads _newPosition for its direction, so it has to run before the clamp.
  EdgePan(atEdge);
  _newPosition.x = std::clamp(_newPosition.x, 0.0f, screen.x);
  _newPosition.y = std::clamp(_newPosition.y, 0.0f, screen.y);
  // The first stick movement after a multi-touch does not warp the cursor; it only clears the flag
  // once no touch is left, and the next movement warps again.
  if (!_wasMultiTouch) LiveInputSystem()->Cursor().Warp(_newPosition);
  if (_lastActiveTouchCount == 0) _wasMultiTouch = false;
}

// Returns a unit vector from the screen centre, or zero when the position is practically on the
// centre, which avoids dividing by zero. The centre is recomputed only when the screen size
// changes.
Vector2 VirtualMouse::DirectionFromCenter(Vector2 position) {
  const Vector2 screen = Engine::Screen::Size();
  if (screen.x != _cacheScreenSize.x || screen.y != _cacheScreenSize.y) {
    _cacheScreenSize = screen;
    _cacheScreenCenter = screen * 0.5f;
  }
  const Vector2 offset = position - _cacheScreenCenter;
  const float length = std::sqrt(SquaredLength(offset));
  return length <= 0.00001f ? Vector2{} : offset * (1.0f / length);
}

}  // namespace Halfday
