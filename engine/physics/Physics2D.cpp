/*
 * Finds the 2D colliders that contain a point. Each collider passes a bounding circle test, then
 * the trigger and layer filters, and only then its own OverlapPoint; the survivors are sorted by
 * distance.
 */
#include "engine/physics/Physics2D.h"

#include "engine/physics/ColliderSet.h"
#include "engine/physics/Colliders.h"

#include <algorithm>
#include <cmath>

namespace Engine::Physics2D {

std::vector<OverlapHit2D> OverlapPointAll(Vector2 point, int layerMask, QueryTriggerInteraction triggers) {
  std::vector<OverlapHit2D> hits;
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return hits;
  const PhysicsDetail::ColliderSet* set = PhysicsDetail::CurrentColliders();
  if (!set) return hits;
  bool withTriggers = triggers != QueryTriggerInteraction::Ignore;
  for (std::size_t i = 0; i < set->Colliders2D.size(); ++i) {
    float dx = point.x - set->Bounds2D.X[i], dy = point.y - set->Bounds2D.Y[i], radius = set->Bounds2D.Radius[i];
    // Squared lengths need no square root, and a point exactly on the circle goes on to the exact
    // test.
    if (dx * dx + dy * dy > radius * radius) continue;
    Collider2D* collider = set->Colliders2D[i];
    if (collider->isTrigger && !withTriggers) continue;
    if (!LayerMask::Contains(layerMask, collider->Owner().Layer())) continue;
    if (!collider->OverlapPoint(point)) continue;
    Vector2 closest = collider->ClosestPoint(point);
    Vector2 d = closest - point;
    hits.push_back({std::static_pointer_cast<Collider2D>(collider->shared_from_this()), closest,
                    std::sqrt(d.x * d.x + d.y * d.y)});
  }
  // A point inside a shape is its own closest point, so distances of 0 tie often; the stable sort
  // keeps such hits in collider order.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const OverlapHit2D& a, const OverlapHit2D& b) { return a.Distance < b.Distance; });
  return hits;
}

}  // namespace Engine::Physics2D
