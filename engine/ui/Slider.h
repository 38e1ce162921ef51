/*
 * Declares a Selectable that holds a value between two limits and answers pointer, drag and move
 * events by changing it. The public setters go through the private Set and Clamp, while
 * UpdateVisuals derives the anchors from the normalized value and the direction, so no separate
 * display state is stored.
 */
#pragma once
// A slider: a value clamped to [minValue, maxValue] (rounded when whole numbers), shown by
// the fill rectangle's anchors and the handle's position; pressing or dragging in the slider
// sets the value from the pointer.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  HALFDAY_COMPONENT(Slider, "Engine.Slider")

 public:
  static void DescribeFields(FieldList<Slider>& f);
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float MinValue() const { return _minValue; }
  float MaxValue() const { return _maxValue; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool WholeNumbers() const { return _wholeNumbers; }
  void SetWholeNumbers(bool v);
  float Value() const { return _value; }
  void SetValue(float v);
  // Changes the value and the visuals but leaves onValueChanged silent, for code that mirrors a
  // value from elsewhere.
  void SetValueWithoutNotify(float v);
  float NormalizedValue() const;
  void SetNormalizedValue(float v);
  Direction GetDirection() const { return _direction; }
  void SetDirection(Direction d);

  std::shared_ptr<RectTransform> fillRect;
  std::shared_ptr<RectTransform> handleRect;
  UIEvent<float> onValueChanged;

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  // Without the threshold, the handle follows the pointer from its first small movement.
  void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }
  void OnMove(AxisEventData& data) override;

 protected:
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  float Clamp(float v) const;
  void UpdateVisuals();
  void UpdateFromPointer(const PointerEventData& data);
  // 0 is x and 1 is y.
  int Axis() const { return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft ? 0 : 1; }
  // Reversed directions have their minimum at the right or the top, so positions are mirrored as 1
  // - n.
  bool Reversed() const { return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom; }

  float _minValue = 0, _maxValue = 1, _value = 0;
  bool _wholeNumbers = false;
  Direction _direction = Direction::LeftToRight;
};

}  // namespace Engine
