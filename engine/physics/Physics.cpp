/*
 * Answers 3D ray queries in two passes: a cheap test against bounding spheres kept in flat arrays,
 * then the exact Raycast of the colliders that remain. CollectHits does this for one ray and
 * appends hits in collider order; RaycastAll and RaycastBatch sort them afterwards. The collider
 * list and the bounds arrays share their indices, and both come from CurrentColliders.
 */
#include "engine/physics/Physics.h"

#include "engine/kernel/Log.h"
#include "engine/physics/ColliderSet.h"
#include "engine/physics/Colliders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Engine::Physics {
namespace {

bool HitsTriggers(QueryTriggerInteraction triggers) { return triggers != QueryTriggerInteraction::Ignore; }

// Appends every hit of the ray, unsorted; false when the ray itself is unusable.
bool CollectHits(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers, std::vector<RaycastHit>& hits) {
  using PhysicsDetail::Dot;
  // An infinite maxDistance passes: it makes beyond minus infinity below, so reach limits nothing.
  // NaN needs its own check because NaN < 0 is false.
  if (!PhysicsDetail::IsFinite(origin) || !PhysicsDetail::IsFinite(direction) || std::isnan(maxDistance) ||
      maxDistance < 0)
    return false;
  float length = std::sqrt(Dot(direction, direction));
  // The negated test refuses a NaN length as well; finite components can still overflow to
  // infinity when squared.
  if (!(length > 0) || !std::isfinite(length)) return false;
  const PhysicsDetail::ColliderSet* set = PhysicsDetail::CurrentColliders();
  if (!set) return true;
  WorldRay ray{origin, direction * (1.0f / length)};
  bool withTriggers = HitsTriggers(triggers);
  RaycastHit hit;
  const PhysicsDetail::BoundsArrays& bounds = set->Bounds3D;
  const std::size_t count = set->Colliders.size();
  // First pass, branch-free over the flat bounds in blocks: the ray's line must pass through the
  // sphere within reach. The exact test then runs on the few left.
  constexpr std::size_t kBlock = PhysicsDetail::kBoundsBlock;
  const float ox = ray.Origin.x, oy = ray.Origin.y, oz = ray.Origin.z;
  const float dx = ray.Direction.x, dy = ray.Direction.y, dz = ray.Direction.z, reach = maxDistance;
  float miss[kBlock];
  std::uint32_t candidates[kBlock];
  for (std::size_t start = 0; start < count; start += kBlock) {
    const std::size_t n = std::min(kBlock, count - start);
    const float *x = &bounds.X[start], *y = &bounds.Y[start], *z = &bounds.Z[start], *radius = &bounds.Radius[start];
    // Runs over a full block even when fewer than kBlock colliders are left, so the bounds arrays
    // must be padded to a multiple of kBlock. Only the first n results are read afterwards.
    for (std::size_t i = 0; i < kBlock; ++i) {
      float cx = x[i] - ox, cy = y[i] - oy, cz = z[i] - oz, r = radius[i];
      float along = cx * dx + cy * dy + cz * dz;
      // The part across the ray, not |c|² − along², which cancels far away.
      float ax = cx - dx * along, ay = cy - dy * along, az = cz - dz * along;
      // At or below 0 when the sphere is passed within reach (max, not branches, so it vectorises).
      float across = ax * ax + ay * ay + az * az - r * r, behind = -(along + r), beyond = along - r - reach;
      // The largest of the three decides. A sphere of radius 1, centred 5 ahead and 0.5 off the
      // line, with reach 3 gives across -0.75, behind -6 and beyond 1, so miss is 1 and it is
      // dropped.
      float worst = across > behind ? across : behind;
      miss[i] = worst > beyond ? worst : beyond;
    }
    std::size_t found = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Written for each index but kept only when found advances, so a miss is overwritten by the
      // next one.
      candidates[found] = static_cast<std::uint32_t>(start + i);
      found += miss[i] <= 0 ? 1 : 0;
    }
    for (std::size_t k = 0; k < found; ++k) {
      Collider* collider = set->Colliders[candidates[k]];
      if (collider->isTrigger && !withTriggers) continue;
      if (!LayerMask::Contains(layerMask, collider->Owner().Layer())) continue;
      if (!collider->Raycast(ray, maxDistance, hit)) continue;
      hit.Collider = std::static_pointer_cast<Collider>(collider->shared_from_this());
      hits.push_back(std::move(hit));
    }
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
  // Dividing avoids an overflow in commands times hits: 10 slots at 4 hits each hold 2 commands,
  // so a third is refused. The test for < 1 must come first, as it keeps zero out of the division.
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
    // Visits unused slots too, so hits left in results by an earlier batch are cleared. Hits
    // beyond the slots are dropped, and after the sort those are the farthest.
    for (std::size_t k = 0; k < slots.size(); ++k) slots[k] = k < hits.size() ? std::move(hits[k]) : RaycastHit{};
  }
  return true;
}

void SyncTransforms() { PhysicsDetail::MarkStale(); }

}  // namespace Engine::Physics
