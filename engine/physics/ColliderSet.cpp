/*
 * Keeps one set of enabled colliders per runtime, with the bounds that queries read. Enabling and
 * disabling reach Track and Untrack, which edit the pointer lists and mark the set stale;
 * CurrentColliders then rebuilds the bounds arrays when needed, entry i belonging to collider i.
 * The set holds plain pointers and owns nothing, so a collider must be untracked before it is
 * destroyed.
 */
#include "engine/physics/ColliderSet.h"

#include "engine/kernel/PerRuntime.h"
#include "engine/physics/Colliders.h"

#include <algorithm>

namespace Engine::PhysicsDetail {
namespace {

PerRuntime<ColliderSet>& Sets() {
  static PerRuntime<ColliderSet> sets;
  return sets;
}

ColliderSet* FindSet() { return Runtime::HasCurrent() ? Sets().Find(Runtime::Current()) : nullptr; }

template <typename T>
void Add(T& collider, std::vector<T*> ColliderSet::*list) {
  if (!Runtime::HasCurrent()) return;
  ColliderSet& set = Sets().Get(Runtime::Current());
  (set.*list).push_back(&collider);
  set.Stale = true;
}

template <typename T>
void Remove(T& collider, std::vector<T*> ColliderSet::*list) {
  ColliderSet* set = FindSet();
  if (!set) return;
  auto& items = set->*list;
  auto it = std::find(items.begin(), items.end(), &collider);
  if (it == items.end()) return;
  items.erase(it);
  set->Stale = true;
}

}  // namespace

void BoundsArrays::Resize(std::size_t n) {
  // Rounds up to whole blocks: 65 colliders give 128 entries, 0 give none.
  std::size_t padded = (n + kBoundsBlock - 1) / kBoundsBlock * kBoundsBlock;
  X.assign(padded, 0);
  Y.assign(padded, 0);
  Z.assign(padded, 0);
  Radius.assign(padded, 0);
}

void BoundsArrays::Set(std::size_t i, const Bounds& b) {
  X[i] = b.Center.x;
  Y[i] = b.Center.y;
  Z[i] = b.Center.z;
  Radius[i] = Widened(b.Radius);
}

const ColliderSet* CurrentColliders() {
  ColliderSet* set = FindSet();
  if (!set) return nullptr;
  std::int64_t frame = Runtime::Current().Time().FrameCount;
  // A new frame retakes the bounds even if nothing was marked stale, which picks up objects moved
  // since; within a frame they are reused.
  if (set->Stale || set->BoundsFrame != frame) {
    set->Bounds3D.Resize(set->Colliders.size());
    for (std::size_t i = 0; i < set->Colliders.size(); ++i) set->Bounds3D.Set(i, set->Colliders[i]->WorldBounds());
    set->Bounds2D.Resize(set->Colliders2D.size());
    for (std::size_t i = 0; i < set->Colliders2D.size(); ++i)
      set->Bounds2D.Set(i, set->Colliders2D[i]->WorldBounds());
    set->BoundsFrame = frame;
    set->Stale = false;
  }
  return set;
}

void MarkStale() {
  if (ColliderSet* set = FindSet()) set->Stale = true;
}

void Track(Collider& collider) { Add(collider, &ColliderSet::Colliders); }
void Untrack(Collider& collider) { Remove(collider, &ColliderSet::Colliders); }
void Track(Collider2D& collider) { Add(collider, &ColliderSet::Colliders2D); }
void Untrack(Collider2D& collider) { Remove(collider, &ColliderSet::Colliders2D); }

WorldPose PoseOf(const GameObject& object) {
  const Transform& t = object.LocalTransform();
  if (!object.Parent()) return {t.LocalPosition, t.LocalRotation, t.LocalScale};
  WorldPose p = PoseOf(*object.Parent());
  // The local position is scaled, then turned, then moved: under an unturned parent at x 10 with
  // scale 2, a local x of 1 lands at 12.
  return {p.Position + p.Rotation.Rotate(Scale(p.Scale, t.LocalPosition)), p.Rotation * t.LocalRotation,
          Scale(p.Scale, t.LocalScale)};
}

}  // namespace Engine::PhysicsDetail
