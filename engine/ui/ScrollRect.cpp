/*
 * Moves a content rectangle inside a view rectangle in response to dragging, the wheel and the
 * passing of time. Drag, wheel and LateUpdate each refresh both bounds in the view's space, work
 * out a new anchored position, correct it through CalculateOffset as the movement type asks, and
 * hand it to SetContentAnchoredPosition, which applies it and notifies listeners. LateUpdate also
 * measures the content's speed during a drag, and that speed feeds the glide after release.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/kernel/Runtime.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// Critically damped approach to a target, as used for elastic return.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps omega finite when the elasticity is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // Approximates e^-x without calling exp: at x = 1 it gives 1 / 2.715, about 0.368.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // A step that passes the target lands on it and the velocity becomes 0, so the content does not
  // swing out the other side.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    velocity = dt > 0 ? (output - target) / dt : 0;
  }
  return output;
}

}  // namespace

// Grows ever more slowly and stays below viewSize: a pull of 100 in a view of 200 gives (1 - 1 /
// 1.275) * 200, about 43. The sign of the pull is kept.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - (1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1))) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

RectTransform& ScrollRect::ViewRect() const { return viewport ? *viewport : *RectTransform::Ensure(Owner()); }

void ScrollRect::UpdateBounds() {
  RectTransform& view = ViewRect();
  Rect r = view.GetRect();
  _viewBounds = {r.Min(), r.Max()};
  if (!content) {
    // With no content the two bounds match, so range and offset both come out as 0.
    _contentBounds = _viewBounds;
    return;
  }
  // The content's corners in the viewport's space.
  Affine2D toView = view.WorldMatrix().Inverse();
  auto corners = content->GetWorldCorners();
  Vector2 lo = toView.Apply(corners[0]), hi = lo;
  // Taking the extremes of all the corners gives an enclosing box even when the content is rotated
  // against the view.
  for (auto& c : corners) {
    Vector2 p = toView.Apply(c);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // Content smaller than the view is treated as the view's size, placed by its pivot.
  Vector2 pivot = content->Pivot();
  for (int axis = 0; axis < 2; ++axis) {
    float excess = At(_viewBounds.Size(), axis) - (At(hi, axis) - At(lo, axis));
    // A view of 100 and content of 60 leave an excess of 40: pivot 0 adds it all at the max side,
    // pivot 0.5 adds 20 to each side. CalculateOffset relies on the content never being smaller
    // than the view.
    if (excess > 0) {
      At(lo, axis) -= excess * At(pivot, axis);
      At(hi, axis) += excess * (1 - At(pivot, axis));
    }
  }
  _contentBounds = {lo, hi};
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) {
  Vector2 offset{0, 0};
  if (movementType == MovementType::Unrestricted) return offset;
  Vector2 min = _contentBounds.min + delta, max = _contentBounds.max + delta;
  bool enabled[2] = {horizontal, vertical};
  for (int axis = 0; axis < 2; ++axis) {
    if (!enabled[axis]) continue;
    // At most one edge can show a gap, since the content is at least as large as the view. With a
    // view of 0..100 and content of -50..150, a delta of 80 puts min at 30, so the offset is -30.
    if (At(min, axis) > At(_viewBounds.min, axis)) At(offset, axis) = At(_viewBounds.min, axis) - At(min, axis);
    else if (At(max, axis) < At(_viewBounds.max, axis)) At(offset, axis) = At(_viewBounds.max, axis) - At(max, axis);
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  if (!content) return;
  Vector2 current = content->AnchoredPosition();
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  // Listeners hear only about real movement; an axis that is switched off has just been reset to
  // its current position.
  if (position == current) return;
  content->SetAnchoredPosition(position);
  UpdateBounds();
  onValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
  if (data.pointerId < -1) return;
  // Pressing on gliding content stops it, even if no drag follows.
  _velocity = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (data.pointerId < -1 || !IsActiveAndEnabled() || !content) return;
  UpdateBounds();
  _pointerStartLocal = {0, 0};
  ViewRect().ScreenPointToLocal(data.position, _pointerStartLocal);
  _contentStartPosition = content->AnchoredPosition();
  _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (!_dragging || data.pointerId < -1 || !IsActiveAndEnabled() || !content) return;
  Vector2 local;
  if (!ViewRect().ScreenPointToLocal(data.position, local)) return;
  UpdateBounds();
  // Measured from the start of the drag rather than added up per event, so the content returns
  // exactly under the pointer after being pulled past an edge.
  Vector2 position = _contentStartPosition + (local - _pointerStartLocal);
  Vector2 offset = CalculateOffset(position - content->AnchoredPosition());
  position = position + offset;
  if (movementType == MovementType::Elastic) {
    // The position now sits on the edge. Pulled 100 too far in a view of 200, the offset is -100
    // and RubberDelta about -43, so subtracting it leaves the content 43 past the edge.
    for (int axis = 0; axis < 2; ++axis)
      if (At(offset, axis) != 0) At(position, axis) -= RubberDelta(At(offset, axis), At(_viewBounds.Size(), axis));
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
  if (data.pointerId < -1) return;
  // The velocity is kept, so LateUpdate can let the content glide on.
  _dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
  if (!IsActiveAndEnabled() || !content) return;
  UpdateBounds();
  // Wheel up (positive) brings the start of the content into view.
  Vector2 delta{data.scrollDelta.x, -data.scrollDelta.y};
  // With one axis enabled, the stronger wheel component drives it, so a sideways wheel also
  // scrolls a vertical list.
  if (vertical && !horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = content->AnchoredPosition() + delta * scrollSensitivity;
  if (movementType == MovementType::Clamped) position = position + CalculateOffset(position - content->AnchoredPosition());
  SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  UpdateBounds();
  float dt = static_cast<float>(Runtime::Current().Time().UnscaledDeltaTime);
  if (dt <= 0) return;
  Vector2 offset = CalculateOffset({0, 0});
  if (!_dragging && (offset != Vector2{0, 0} || _velocity != Vector2{0, 0})) {
    Vector2 position = content->AnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
        float speed = At(_velocity, axis);
        // Without inertia the spring returns in half the smoothing time.
        float smooth = inertia ? elasticity : elasticity * 0.5f;
        At(position, axis) = SmoothDamp(At(position, axis), At(position, axis) + At(offset, axis), speed, smooth, dt);
        if (std::fabs(speed) < 1) speed = 0;
        At(_velocity, axis) = speed;
      } else if (inertia) {
        // The rate is the share of speed left after one second, whatever the frame rate: at 0.135,
        // a speed of 1000 falls to 135. Speeds below 1 are cut to 0 so that the glide ends.
        At(_velocity, axis) *= std::pow(decelerationRate, dt);
        if (std::fabs(At(_velocity, axis)) < 1) At(_velocity, axis) = 0;
        At(position, axis) += At(_velocity, axis) * dt;
      } else {
        At(_velocity, axis) = 0;
      }
    }
    if (movementType == MovementType::Clamped) position = position + CalculateOffset(position - content->AnchoredPosition());
    SetContentAnchoredPosition(position);
  }
  if (_dragging && inertia) {
    Vector2 newVelocity = (content->AnchoredPosition() - _previousPosition) * (1.0f / dt);
    // Blends the measured speed in over several frames, so one jerky frame does not decide the
    // glide: a dt of 0.02 takes 20% of the new value, 0.1 or more takes all of it.
    float t = std::min(1.0f, dt * 10);
    _velocity = _velocity + (newVelocity - _velocity) * t;
  }
  _previousPosition = content->AnchoredPosition();
}

Vector2 ScrollRect::NormalizedPosition() {
  UpdateBounds();
  Vector2 out;
  for (int axis = 0; axis < 2; ++axis) {
    float range = At(_contentBounds.Size(), axis) - At(_viewBounds.Size(), axis);
    // Nothing to scroll on this axis, so the result is one of the two ends and the division by
    // zero is avoided. Otherwise the value is not clamped: an elastic pull can go below 0 or above
    // 1.
    if (range <= 0) At(out, axis) = At(_viewBounds.min, axis) > At(_contentBounds.min, axis) ? 1.0f : 0.0f;
    else At(out, axis) = (At(_viewBounds.min, axis) - At(_contentBounds.min, axis)) / range;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 normalized) {
  if (!content) return;
  UpdateBounds();
  Vector2 position = content->AnchoredPosition();
  for (int axis = 0; axis < 2; ++axis) {
    float range = At(_contentBounds.Size(), axis) - At(_viewBounds.Size(), axis);
    // Where the content's min edge must lie: with a view starting at 0 and a range of 200, 0.5
    // asks for -100. The content then moves by the difference from its present edge.
    float target = At(_viewBounds.min, axis) - At(normalized, axis) * range;
    At(position, axis) += target - At(_contentBounds.min, axis);
  }
  SetContentAnchoredPosition(position);
}

}  // namespace Engine
