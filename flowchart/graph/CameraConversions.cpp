/*
 * Converts points between world and screen through an engine camera, with z as the depth along the
 * camera's forward axis; without a camera, points pass through unchanged.
 */
#include "flowchart/graph/CameraConversions.h"

#include "engine/render/Projection.h"
#include "engine/ui/Camera.h"

namespace Halfday::Graph {

namespace {
float Dot(Engine::Vector3 a, Engine::Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

Engine::Vector3 EngineCameraConversion::WorldToScreenPoint(Engine::Vector3 world) const {
  if (!camera) return world;
  Engine::CameraView view = camera->View();
  Engine::Vector3 forward = view.Rotation.Rotate({0, 0, 1});
  float depth = Dot(world - view.Position, forward);
  if (auto screen = Engine::WorldToScreen(view, world)) return {screen->x, screen->y, depth};
  return {0, 0, depth};
}

Engine::Vector3 EngineCameraConversion::ScreenToWorldPoint(Engine::Vector3 screen) const {
  if (!camera) return screen;
  Engine::CameraView view = camera->View();
  Engine::Ray ray = Engine::ScreenPointToRay(view, {screen.x, screen.y});
  // A slanted ray covers less depth than length, so z is divided by this cosine: at 0.5, a depth
  // of 10 lies 20 units along the ray.
  float along = Dot(ray.Direction, view.Rotation.Rotate({0, 0, 1}));
  if (along <= 0) return ray.Origin;
  return ray.Origin + ray.Direction * (screen.z / along);
}

}  // namespace Halfday::Graph
