#pragma once
// The enabled colliders of a runtime, in the order they were enabled, with their world bounds
// in flat arrays for the queries' first pass, and the world pose the queries read them in.
// Internal to the physics module.
#include "engine/kernel/Math.h"
#include "engine/kernel/Object.h"

#include <cstdint>
#include <vector>

namespace Engine {
class Collider;
class Collider2D;
}  // namespace Engine

namespace Engine::PhysicsDetail {

// A sphere (or, in 2D, a circle: z unused) holding the whole shape.
struct Bounds {
  Vector3 Center;
  float Radius = 0;
};

// World bounds in flat arrays, one entry per collider in the set's order: the first pass reads
// only these, a whole block at a time (a fixed count the compiler vectorises). Radii are widened
// (Widened); the entries past the last collider are read, never taken.
constexpr std::size_t kBoundsBlock = 64;
struct BoundsArrays {
  std::vector<float> X, Y, Z, Radius;
  void Resize(std::size_t n);
  void Set(std::size_t i, const Bounds& b);
};

struct ColliderSet {
  std::vector<Collider*> Colliders;
  BoundsArrays Bounds3D;
  std::vector<Collider2D*> Colliders2D;
  BoundsArrays Bounds2D;  // Z unused
  std::int64_t BoundsFrame = -1;  // the frame the bounds were taken in
  bool Stale = true;              // a collider came, went or changed shape since
};

// The current runtime's set with bounds taken this frame, or null without a runtime or before
// any collider was enabled.
const ColliderSet* CurrentColliders();
// The bounds are taken again at the next query.
void MarkStale();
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

// Bounds are widened a little so float rounding never drops a ray that grazes the shape.
inline float Widened(float radius) { return radius * 1.0001f + 1e-4f; }

}  // namespace Engine::PhysicsDetail
