#pragma once
// Finds what lies in front of the main camera: every frame one ray from its position along its
// forward direction, up to _distance, against the "NPC" layer and layer 7 (triggers as the
// physics default has them), reporting at most one hit, logged as "hit <object name>". Without
// a main camera it does nothing.
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class RaycastObject : public Engine::Component {
  HALFDAY_COMPONENT(RaycastObject, "Halfday::RaycastObject")

 public:
  static void DescribeFields(Engine::FieldList<RaycastObject>& f) { f.Add("_distance", &RaycastObject::_distance); }

  // The layers the ray looks for.
  static int QueryMask();

 protected:
  void Update() override;

 private:
  float _distance = 5;
};

// Holds the ray query of its object and the layers interactions are meant for (scene data).
class Interaction : public Engine::Component {
  HALFDAY_COMPONENT(Interaction, "Halfday::Interaction")

 public:
  static void DescribeFields(Engine::FieldList<Interaction>& f) {
    f.Add("_interactLayerMask", &Interaction::_interactLayerMask);
  }
  const Engine::Ref<RaycastObject>& Raycaster() const { return _raycastObject; }

 protected:
  void Wake() override { _raycastObject = Owner().GetComponent<RaycastObject>(); }

 private:
  Engine::Ref<RaycastObject> _raycastObject;
  int _interactLayerMask = 0;
};

}  // namespace Halfday
