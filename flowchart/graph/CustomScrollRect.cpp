/*
 * Pans and scrolls the content by pointer unless a pinch is under way, and moves it to focus on an
 * object. Each pointer handler asks IsPinchZooming before handing over to the base class. FocusOn
 * brings the layout up to date, works out a clamped position, then sets it directly or starts
 * SmoothMove. The handle _move ties these together: it is how a later focus ends the move before
 * it.
 */
#include "flowchart/graph/CustomScrollRect.h"

#include "flowchart/graph/Zoom.h"

#include "engine/input/InputSystem.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Halfday::Graph {

using Engine::Vector2;

namespace {

const Engine::Input::InputDevice* Touchscreen() {
  auto* input = Engine::Input::InputSystem::Current();
  return input ? input->FindDevice(Engine::Input::DeviceKind::Touchscreen) : nullptr;
}

bool TouchDown(const Engine::Input::InputDevice& device, int finger) {
  // Controls are found by name, such as "touch0/press" for the first finger; a negative index
  // means the device has no such control and counts as not pressed.
  int index = device.FindControl("touch" + std::to_string(finger) + "/press");
  return index >= 0 && device.ControlAt(static_cast<std::size_t>(index)).Value.x >= Engine::Input::DefaultPressPoint;
}

Vector2 TouchPosition(const Engine::Input::InputDevice& device, int finger) {
  int index = device.FindControl("touch" + std::to_string(finger) + "/position");
  return index >= 0 ? device.ControlAt(static_cast<std::size_t>(index)).Value.AsVector2() : Vector2{};
}

}  // namespace

void CustomScrollRect::DescribeFields(Engine::FieldList<CustomScrollRect>& f) {
  f.Add("content", &CustomScrollRect::content);
  f.Add("viewport", &CustomScrollRect::viewport);
  f.Add("horizontal", &CustomScrollRect::horizontal);
  f.Add("vertical", &CustomScrollRect::vertical);
  f.Add("movementType", &CustomScrollRect::movementType);
  f.Add("scrollSensitivity", &CustomScrollRect::scrollSensitivity);
  f.Add("maximumTouchCount", &CustomScrollRect::maximumTouchCount);
}

int CustomScrollRect::CurrentTouchCount() const {
  const auto* device = Touchscreen();
  if (!device) return 0;
  int count = 0;
  for (int i = 0; i < Engine::Input::InputDevice::MaxTouches; ++i)
    if (TouchDown(*device, i)) ++count;
  return count;
}

bool CustomScrollRect::IsPinchZooming() {
  // The search runs once, below this object first and then above it. A result of none is
  // remembered too, so a Zoom added afterwards is not picked up.
  if (!_zoomLooked) {
    _zoomLooked = true;
    auto zoom = Owner().GetComponentInChildren<Zoom>(true);
    if (!zoom) zoom = Owner().GetComponentInParent<Zoom>();
    _zoom = zoom.get();
  }
  // Either sign is enough. With the default maximumTouchCount of 2, a second finger stops panning
  // even without a Zoom. The limit must stay above 0, since without a touchscreen the count is 0
  // and 0 >= 0 would block every drag.
  return (_zoom && !_zoom->IsDestroyed() && _zoom->IsZooming) || CurrentTouchCount() >= maximumTouchCount;
}

Vector2 CustomScrollRect::MultiTouchPosition() const {
  const auto* device = Touchscreen();
  if (!device) return {};
  Vector2 sum{};
  int count = 0;
  for (int i = 0; i < Engine::Input::InputDevice::MaxTouches && count < maximumTouchCount; ++i)
    if (TouchDown(*device, i)) {
      sum = sum + TouchPosition(*device, i);
      ++count;
    }
  // Touches at (100, 200) and (300, 400) give (200, 300); the test on count avoids dividing by
  // zero.
  return count ? sum * (1.0f / static_cast<float>(count)) : Vector2{};
}

void CustomScrollRect::OnInitializePotentialDrag(Engine::PointerEventData& data) {
  if (!IsPinchZooming()) ScrollRect::OnInitializePotentialDrag(data);
}

// The base steps already ignore buttons other than the primary one.
void CustomScrollRect::OnBeginDrag(Engine::PointerEventData& data) {
  if (!IsPinchZooming()) ScrollRect::OnBeginDrag(data);
}

void CustomScrollRect::OnDrag(Engine::PointerEventData& data) {
  if (!IsPinchZooming()) ScrollRect::OnDrag(data);
}

void CustomScrollRect::OnEndDrag(Engine::PointerEventData& data) {
  if (IsPinchZooming()) {
    StopMovement();
    return;
  }
  ScrollRect::OnEndDrag(data);
}

void CustomScrollRect::OnScroll(Engine::PointerEventData& data) {
  if (!IsPinchZooming()) ScrollRect::OnScroll(data);
}

void CustomScrollRect::LateUpdate() {
  // The base LateUpdate is not called, and that is what leaves out inertia and elastic return.
  // Calling it would also let the base move the content during SmoothMove.
  if (IsPinchZooming()) StopMovement();
}

Vector2 CustomScrollRect::ClampContentAnchoredPosition(Vector2 target) const {
  if (!content || !viewport) return target;
  Engine::Vector3 scale = content->Owner().LocalTransform().LocalScale;
  Vector2 size = content->Size();
  float w = size.x * scale.x, h = size.y * scale.y;
  Vector2 view = viewport->Size();
  Vector2 current = content->AnchoredPosition();
  Vector2 out;
  // The content's scaled size counts, not its plain one. Content 800 wide at scale 1.5 is 1200, so
  // in a 500 wide viewport x stays within -700 to 0. Content that fits is held at 0, which also
  // keeps the lower bound of the clamp from passing the upper one. A locked axis keeps its current
  // value and ignores the target.
  if (horizontal) out.x = view.x >= w ? 0 : std::clamp(target.x, -(w - view.x), 0.0f);
  else out.x = current.x;
  // The sign is the reverse of x: scaled content 900 high in a 600 high viewport allows y from 0
  // to 300.
  if (vertical) out.y = view.y >= h ? 0 : std::clamp(target.y, 0.0f, h - view.y);
  else out.y = current.y;
  return out;
}

// Content and viewport must both be set; FocusOn checks this before calling. The target's place in
// viewport coordinates is its distance from the pivot, so moving the content back by that much
// brings it there. With the content at (-100, 0) and the target at (250, -80), the result is
// (-350, 80) before clamping.
Vector2 CustomScrollRect::GetClampedFocusPosition(const Engine::RectTransform& target) const {
  Vector2 local{};
  viewport->ScreenPointToLocal(target.WorldPosition(), local);
  return ClampContentAnchoredPosition(content->AnchoredPosition() - local);
}

void CustomScrollRect::StopMove() {
  if (_move.IsValid()) StopRoutine(_move);
  _move = {};
}

void CustomScrollRect::FocusOn(Engine::GameObject* target, bool instant, float duration) {
  if (!content || !viewport || !target) return;
  Engine::RectTransform* rect = Engine::RectTransform::Of(*target);
  if (!rect) {
    Engine::Log::Warning("FocusOn target is not a RectTransform.");
    return;
  }
  // Canvases and layout are brought up to date before anything is measured; otherwise a freshly
  // added or resized element would be focused by its old position.
  Engine::Canvas::ForceUpdateCanvases();
  Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
  Vector2 focus = GetClampedFocusPosition(*rect);
  StopMovement();
  // An instant focus also ends a running move, which would otherwise carry on to its target.
  StopMove();
  if (instant) {
    content->SetAnchoredPosition(focus);
    return;
  }
  _move = StartRoutine(SmoothMove(focus, duration));
}

Engine::Routine CustomScrollRect::SmoothMove(Vector2 target, float duration) {
  Vector2 start = content->AnchoredPosition();
  float elapsed = 0;
  // A duration of zero or less skips the loop, so there is no division by zero and the content
  // goes straight to the target.
  while (elapsed < duration) {
    elapsed += static_cast<float>(Engine::Runtime::Current().Time().UnscaledDeltaTime);
    float u = std::clamp(elapsed / duration, 0.0f, 1.0f);
    // Cubic ease-out: halfway through the time, u = 0.5 gives 1 - 0.125 = 0.875 of the way.
    float k = std::clamp(1 - (1 - u) * (1 - u) * (1 - u), 0.0f, 1.0f);
    // Clamped anew at each step, because the content's scale or the viewport's size can change
    // while the move runs.
    content->SetAnchoredPosition(ClampContentAnchoredPosition(start + (target - start) * k));
    co_await Engine::WaitNextFrame{};
  }
  content->SetAnchoredPosition(ClampContentAnchoredPosition(target));
  StopMovement();
}

}  // namespace Halfday::Graph
