#pragma once
// Keeps its object facing a target (a survey marker faces the 360 view's camera): every frame a
// short look-at tween towards the target's position, the world's up kept up.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Math.h"

namespace Halfday {

class LookTarget : public Engine::Component {
  HALFDAY_COMPONENT(LookTarget, "Halfday::LookTarget")

 public:
  static void DescribeFields(Engine::FieldList<LookTarget>& f) {
    f.Add("_targetTransform", &LookTarget::_targetTransform).Add("_tweenDuration", &LookTarget::_tweenDuration);
  }

  void SetupTargetLookup(Engine::Ref<Engine::GameObject> target) { _targetTransform = std::move(target); }
  const Engine::Ref<Engine::GameObject>& Target() const { return _targetTransform; }

  // The world rotation whose forward (+z) points from `from` to `to` with the world's up kept
  // up; no turn when the two coincide.
  static Engine::Quaternion LookRotation(Engine::Vector3 from, Engine::Vector3 to);

 protected:
  void Update() override;

 private:
  Engine::Ref<Engine::GameObject> _targetTransform;
  float _tweenDuration = 0.1f;
};

}  // namespace Halfday
