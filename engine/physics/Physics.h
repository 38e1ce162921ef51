#pragma once
// 3D ray queries over the enabled colliders of the current runtime. Hits come nearest first
// (equal distances in the order the colliders were enabled); a ray starting inside a collider
// does not hit it. A direction of zero length or a value that is not finite gives no hits.
//
// Queries first sift the colliders by world bounds taken at the first query of each frame (and
// again after a collider comes, goes or changes shape); the exact test reads the object's
// transform as it is. An object moved after a query of the same frame is found where it is only
// after SyncTransforms (or from the next frame), as the 2D queries too.
#include "engine/kernel/Math.h"
#include "engine/kernel/Ref.h"
#include "engine/physics/LayerMask.h"

#include <limits>
#include <span>
#include <vector>

namespace Engine {

class Collider;

// Triggers hit or not; UseGlobal takes the physics default, which hits them.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Origin and unit direction.
struct WorldRay {
  Vector3 Origin;
  Vector3 Direction;
};

struct RaycastHit {
  float Distance = 0;
  Vector3 Point;
  Vector3 Normal;
  Ref<Engine::Collider> Collider;  // empty in an unused slot of a batch
};

struct RaycastCommand {
  Vector3 From;
  Vector3 Direction;
  float Distance = std::numeric_limits<float>::infinity();
  int LayerMask = LayerMask::AllLayers;
  QueryTriggerInteraction Triggers = QueryTriggerInteraction::UseGlobal;
};

namespace Physics {

std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                   float maxDistance = std::numeric_limits<float>::infinity(),
                                   int layerMask = LayerMask::AllLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// Runs every command at once: command i's hits, nearest first, fill results[i * maxHitsPerCommand]
// onwards; slots it leaves over have no collider. Refused (an error, results untouched, false)
// when results cannot hold maxHitsPerCommand for every command or maxHitsPerCommand < 1.
bool RaycastBatch(std::span<const RaycastCommand> commands, std::span<RaycastHit> results, int maxHitsPerCommand);

// The next query takes every collider's world bounds again (objects moved since this frame's
// first query).
void SyncTransforms();

}  // namespace Physics
}  // namespace Engine
