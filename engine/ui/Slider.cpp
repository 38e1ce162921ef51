/*
 * Keeps a number within two limits and mirrors it in the anchors of a fill and a handle rectangle.
 * Pointer input becomes a share of the travel area, directional input becomes a step, and both
 * reach Set, which clamps, stores, redraws and then notifies. Moves the slider does not use go on
 * to the navigation in Selectable.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float Slider::Clamp(float v) const {
  // The limits may be given in reverse, while std::clamp needs them in order.
  float lo = std::min(_minValue, _maxValue), hi = std::max(_minValue, _maxValue);
  v = std::clamp(v, lo, hi);
  return _wholeNumbers ? std::round(v) : v;
}

void Slider::SetMinValue(float v) {
  _minValue = v;
  Set(_value, true);
  // Set returns early when the value stays the same, yet its place may have shifted: at value 5,
  // raising the maximum from 10 to 20 moves the fill from 0.5 to 0.25.
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  _maxValue = v;
  Set(_value, true);
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
  _wholeNumbers = v;
  Set(_value, true);
  UpdateVisuals();
}
void Slider::SetDirection(Direction d) {
  _direction = d;
  UpdateVisuals();
}
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  float clamped = Clamp(v);
  // Stops here on no change, so a listener that writes the same value back does not loop.
  if (clamped == _value) return;
  _value = clamped;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(_value);
}

float Slider::NormalizedValue() const {
  if (_minValue == _maxValue) return 0;
  // Reversed limits work too: from 10 to 0, a value of 8 gives -2 / -10 = 0.2.
  return std::clamp((_value - _minValue) / (_maxValue - _minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) { SetValue(_minValue + (_maxValue - _minValue) * std::clamp(v, 0.0f, 1.0f)); }

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  float n = NormalizedValue();
  int axis = Axis();
  auto set = [](Vector2& v, int a, float value) { (a == 0 ? v.x : v.y) = value; };
  if (fillRect) {
    Vector2 aMin{0, 0}, aMax{1, 1};
    // At 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed.
    if (Reversed()) set(aMin, axis, 1 - n);
    else set(aMax, axis, n);
    fillRect->SetAnchors(aMin, aMax);
  }
  if (handleRect) {
    Vector2 aMin{0, 0}, aMax{1, 1};
    // Both anchors share this point along the axis, so the handle moves without stretching.
    float at = Reversed() ? 1 - n : n;
    set(aMin, axis, at);
    set(aMax, axis, at);
    handleRect->SetAnchors(aMin, aMax);
  }
}

void Slider::UpdateFromPointer(const PointerEventData& data) {
  // The area the handle travels: its parent, else the fill's parent, else the slider.
  RectTransform* area = nullptr;
  if (handleRect) area = handleRect->ParentRectTransform();
  if (!area && fillRect) area = fillRect->ParentRectTransform();
  if (!area) area = RectTransform::Of(Owner());
  if (!area) return;
  Vector2 local;
  if (!area->ScreenPointToLocal(data.position, local)) return;
  Engine::Rect r = area->GetRect();
  int axis = Axis();
  float size = axis == 0 ? r.width : r.height;
  if (size <= 0) return;
  // With an area from -100 to 100, a pointer at 50 gives 150 / 200 = 0.75, or 0.25 when reversed.
  float t = ((axis == 0 ? local.x - r.x : local.y - r.y)) / size;
  t = std::clamp(t, 0.0f, 1.0f);
  SetNormalizedValue(Reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (data.pointerId < -1 || !IsInteractable()) return;
  UpdateFromPointer(data);
}

void Slider::OnDrag(PointerEventData& data) {
  if (data.pointerId < -1 || !IsInteractable()) return;
  UpdateFromPointer(data);
}

void Slider::OnMove(AxisEventData& data) {
  if (!IsInteractable()) {
    Selectable::OnMove(data);
    return;
  }
  float step = _wholeNumbers ? 1.0f : (_maxValue - _minValue) * 0.1f;
  int axis = Axis();
  bool horizontalMove = data.moveDir == MoveDirection::Left || data.moveDir == MoveDirection::Right;
  // A move across the slider's axis leaves the value alone and changes the selection instead.
  if ((axis == 0) != horizontalMove) {
    Selectable::OnMove(data);
    return;
  }
  bool increase = data.moveDir == MoveDirection::Right || data.moveDir == MoveDirection::Up;
  if (Reversed()) increase = !increase;
  SetValue(_value + (increase ? step : -step));
  // Consumed even at the end of the range, so pushing on does not jump to another widget.
  data.Use();
}

}  // namespace Engine
