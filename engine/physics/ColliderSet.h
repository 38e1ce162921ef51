#pragma once
// The enabled colliders of a runtime, in the order they were enabled, and the world pose the
// queries read them in. Internal to the physics module.
#include "engine/kernel/Math.h"
#include "engine/kernel/Object.h"

#include <vector>

namespace Engine {
class Collider;
class Collider2D;
}  // namespace Engine

namespace Engine::PhysicsDetail {

struct ColliderSet {
  std::vector<Collider*> Colliders;
  std::vector<Collider2D*> Colliders2D;
};

// The current runtime's set, or null without a runtime or before any collider was enabled.
const ColliderSet* FindColliders();
void Track(Collider& collider);
void Untrack(Collider& collider);
void Track(Collider2D& collider);
void Untrack(Collider2D& collider);

struct WorldPose {
  Vector3 Position;
  Quaternion Rotation;
  Vector3 Scale{1, 1, 1};
};

// One walk up the parents (GameObject's Position, Rotation and LossyScale walk once each).
WorldPose PoseOf(const GameObject& object);

inline Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
inline float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace Engine::PhysicsDetail
