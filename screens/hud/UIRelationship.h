#pragma once
// A dial that turns to a percentage: at p % it stands turned clockwise on screen by
// _maxAngle × p / 100 + _offsetMinAngle degrees from its rest. The turn eases over the z angle
// counted from 0 to 360 degrees, not by the shortest way round, and a new turn stops the one
// running. Show jumps it to 0 %. Pooled as "UIRelationship".
#include "core/ui/BaseUI.h"
#include "engine/tween/Ease.h"
#include "engine/ui/RectTransform.h"

namespace Halfday {

class UIRelationship : public BaseUI {
  HALFDAY_COMPONENT(UIRelationship, "Halfday::UIRelationship")

 public:
  static void DescribeFields(Engine::FieldList<UIRelationship>& f);

  void Show(float fadeDuration) override;
  void UpdatePercent(float percent, float duration);
  // The dial's z angle now, 0 to 360 degrees counterclockwise from the x axis.
  float DialAngle() const;

  float _maxAngle = 270;
  float _offsetMinAngle = 0;
  float _offsetMaxAngle = 0;
  Engine::Ref<Engine::RectTransform> _dial;
  float _duration = 1;
  Engine::Ease _ease = Engine::Ease::OutQuad;
  float _currentPercent = 0;
  float _currentAngle = 0;

 protected:
  void Wake() override;

 private:
  void SetDialAngle(float degrees) const;
  float _restAngle = 0;
};

}  // namespace Halfday
