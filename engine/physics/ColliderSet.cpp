#include "engine/physics/ColliderSet.h"

#include "engine/kernel/PerRuntime.h"

#include <algorithm>

namespace Engine::PhysicsDetail {
namespace {

PerRuntime<ColliderSet>& Sets() {
  static PerRuntime<ColliderSet> sets;
  return sets;
}

template <typename T>
void Remove(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

const ColliderSet* FindColliders() {
  if (!Runtime::HasCurrent()) return nullptr;
  return Sets().Find(Runtime::Current());
}

void Track(Collider& collider) {
  if (Runtime::HasCurrent()) Sets().Get(Runtime::Current()).Colliders.push_back(&collider);
}

void Untrack(Collider& collider) {
  if (!Runtime::HasCurrent()) return;
  if (auto* set = Sets().Find(Runtime::Current())) Remove(set->Colliders, &collider);
}

void Track(Collider2D& collider) {
  if (Runtime::HasCurrent()) Sets().Get(Runtime::Current()).Colliders2D.push_back(&collider);
}

void Untrack(Collider2D& collider) {
  if (!Runtime::HasCurrent()) return;
  if (auto* set = Sets().Find(Runtime::Current())) Remove(set->Colliders2D, &collider);
}

WorldPose PoseOf(const GameObject& object) {
  const Transform& t = object.LocalTransform();
  if (!object.Parent()) return {t.LocalPosition, t.LocalRotation, t.LocalScale};
  WorldPose p = PoseOf(*object.Parent());
  return {p.Position + p.Rotation.Rotate(Scale(p.Scale, t.LocalPosition)), p.Rotation * t.LocalRotation,
          Scale(p.Scale, t.LocalScale)};
}

}  // namespace Engine::PhysicsDetail
