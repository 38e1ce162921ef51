#pragma once
// 2D point queries over the enabled 2D colliders of the current runtime, in the x-y plane.
#include "engine/kernel/Math.h"
#include "engine/kernel/Ref.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"

#include <vector>

namespace Engine {

class Collider2D;

struct OverlapHit2D {
  Ref<Engine::Collider2D> Collider;
  Vector2 ClosestPoint;  // the collider's point nearest the queried one
  float Distance = 0;    // from the queried point to ClosestPoint
};

namespace Physics2D {

// Every collider containing point (its edge included), nearest closest point first, then in
// the order the colliders were enabled. A point that is not finite gives none.
std::vector<OverlapHit2D> OverlapPointAll(Vector2 point, int layerMask = LayerMask::AllLayers,
                                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

}  // namespace Physics2D
}  // namespace Engine
