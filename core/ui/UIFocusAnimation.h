#pragma once
// Grows a button while it is hovered or selected (pointer and controller alike): Focus tweens
// the image's local scale to the focus scale, UnFocus back to the rest scale. Both scales
// are factors of the image's scale when the component wakes, absolute afterwards. Screens that
// preselect a button call Focus themselves.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/ui/RectTransform.h"

namespace Halfday {

class UIFocusAnimation : public Engine::Component {
  HALFDAY_COMPONENT(UIFocusAnimation, "Halfday::UIFocusAnimation")

 public:
  static void DescribeFields(Engine::FieldList<UIFocusAnimation>& f);

  void Focus();
  void UnFocus();

  Engine::Ref<Engine::RectTransform> _image;
  Engine::Vector3 _focusScale{1.1618f, 1.1618f, 1.1618f};
  Engine::Vector3 _unfocusScale{1, 1, 1};
  float _tweenDuration = 0.2f;
  Engine::Ease _ease = Engine::Ease::OutExpo;

  Engine::Vector3 OriginalScale() const { return _originalScale; }

 protected:
  void Wake() override;
  void OnEnable() override;
  void FirstFrame() override;

 private:
  void TweenTo(Engine::Vector3 scale);
  void SetScale(Engine::Vector3 scale);
  Engine::Routine RestAfterAFrame();

  Engine::Vector3 _originalScale{1, 1, 1};
};

void RegisterUIHelperComponents();

}  // namespace Halfday
