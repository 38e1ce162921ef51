/*
 * Casts a ray from the main camera on each update and logs the name of the object it hits.
 */
#include "debug/firstperson/RaycastObject.h"

#include "engine/kernel/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Camera.h"

#include <array>

namespace Halfday {

// Layer 7 is added by its bit, 1 << 7 = 128, and so counts whatever its name; the other layer is
// looked up by name.
int RaycastObject::QueryMask() { return Engine::LayerMask::GetMask({"NPC"}) | (1 << 7); }

void RaycastObject::Update() {
  const Engine::Camera* camera = Engine::Camera::Main();
  if (!camera) return;
  const Engine::GameObject& eye = camera->Owner();
  const Engine::RaycastCommand command{eye.Position(), eye.Rotation().Rotate({0, 0, 1}), _distance, QueryMask(),
                                       Engine::QueryTriggerInteraction::UseGlobal};
  // Two slots, one hit reported: the second stays empty.
  std::array<Engine::RaycastHit, 2> results;
  if (!Engine::Physics::RaycastBatch({&command, 1}, results, 1)) return;
  for (const Engine::RaycastHit& hit : results)
    if (hit.Collider) Engine::Log::Info("hit {}", hit.Collider->Owner().Name());
}

}  // namespace Halfday
