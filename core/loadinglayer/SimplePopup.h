#pragma once
// Floating markers: when set to move, a popup drifts by its offset over its duration and
// destroys itself a while after; one that is not set to move stays where it is.
// SetRectPosition places a popup over a world position as the main camera sees it; with no
// main camera, or the position behind it, the popup stays where it was (logged) and still
// moves, so it still goes away.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Math.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Text.h"

#include <string>

namespace Halfday {

class SimplePopup : public Engine::Component {
  HALFDAY_COMPONENT(SimplePopup, "Halfday::SimplePopup")

 public:
  static void DescribeFields(Engine::FieldList<SimplePopup>& f);

  bool IsMoving = false;
  Engine::Vector2 _moveRectTransform{0, 0};
  float _duration = 1;
  Engine::Ease _ease = Engine::Ease::OutQuad;
  float _destroyDuration = 0;

  virtual void Moving();
  void SetRectPosition(Engine::Vector3 worldPosition);

 protected:
  template <typename T>
  static void DescribePopupFields(Engine::FieldList<T>& f) {
    f.Add("IsMoving", &T::IsMoving);
    f.Add("_moveRectTransform", &T::_moveRectTransform);
    f.Add("_duration", &T::_duration);
    f.Add("ease", &T::_ease);
    f.Add("_destroyDuration", &T::_destroyDuration);
  }
};

class TextSimplePopup : public SimplePopup {
  HALFDAY_COMPONENT(TextSimplePopup, "Halfday::TextSimplePopup")

 public:
  static void DescribeFields(Engine::FieldList<TextSimplePopup>& f);

  Engine::Ref<Engine::Text> _messageTxt;

  void SetText(const std::string& text);
};

}  // namespace Halfday
