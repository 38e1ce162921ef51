#include "engine/physics/Physics.h"

#include "engine/kernel/Log.h"
#include "engine/physics/ColliderSet.h"
#include "engine/physics/Colliders.h"

#include <algorithm>
#include <cmath>

namespace Engine::Physics {
namespace {

bool HitsTriggers(QueryTriggerInteraction triggers) { return triggers != QueryTriggerInteraction::Ignore; }

// Appends every hit of the ray, unsorted; false when the ray itself is unusable.
bool CollectHits(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers, std::vector<RaycastHit>& hits) {
  using PhysicsDetail::Dot;
  if (!PhysicsDetail::IsFinite(origin) || !PhysicsDetail::IsFinite(direction) || std::isnan(maxDistance) ||
      maxDistance < 0)
    return false;
  float length = std::sqrt(Dot(direction, direction));
  if (!(length > 0) || !std::isfinite(length)) return false;
  const PhysicsDetail::ColliderSet* set = PhysicsDetail::FindColliders();
  if (!set) return true;
  WorldRay ray{origin, direction * (1.0f / length)};
  bool withTriggers = HitsTriggers(triggers);
  RaycastHit hit;
  for (Collider* collider : set->Colliders) {
    if (collider->isTrigger && !withTriggers) continue;
    if (!LayerMask::Contains(layerMask, collider->Owner().Layer())) continue;
    if (!collider->Raycast(ray, maxDistance, hit)) continue;
    hit.Collider = std::static_pointer_cast<Collider>(collider->shared_from_this());
    hits.push_back(std::move(hit));
  }
  return true;
}

void SortByDistance(std::vector<RaycastHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.Distance < b.Distance;
  });
}

}  // namespace

std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                   QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  CollectHits(origin, direction, maxDistance, layerMask, triggers, hits);
  SortByDistance(hits);
  return hits;
}

bool RaycastBatch(std::span<const RaycastCommand> commands, std::span<RaycastHit> results, int maxHitsPerCommand) {
  if (maxHitsPerCommand < 1 || results.size() / static_cast<std::size_t>(maxHitsPerCommand) < commands.size()) {
    Log::Error("RaycastBatch: {} commands of {} hits each do not fit {} result slots", commands.size(),
               maxHitsPerCommand, results.size());
    return false;
  }
  std::vector<RaycastHit> hits;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const RaycastCommand& command = commands[i];
    hits.clear();
    CollectHits(command.From, command.Direction, command.Distance, command.LayerMask, command.Triggers, hits);
    SortByDistance(hits);
    auto slots = results.subspan(i * static_cast<std::size_t>(maxHitsPerCommand),
                                 static_cast<std::size_t>(maxHitsPerCommand));
    for (std::size_t k = 0; k < slots.size(); ++k) slots[k] = k < hits.size() ? std::move(hits[k]) : RaycastHit{};
  }
  return true;
}

}  // namespace Engine::Physics
