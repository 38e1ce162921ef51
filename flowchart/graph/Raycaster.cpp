/*
 * Builds the ranked list of graph elements at a pointer position. UI hits are turned into elements
 * and filtered, the single closest connection is added by distance, and a stable sort by priority
 * sets the final order. No state is kept between calls, and the returned pointers own nothing, so
 * they hold only while the elements live.
 */
#include "flowchart/graph/Raycaster.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXUtility.h"

#include "engine/ui/EventSystem.h"

#include <algorithm>

namespace Halfday::Graph::Raycaster {

std::vector<Engine::RaycastResult> RaycastUIAll(Engine::Vector3 screen) {
  Engine::EventSystem* events = Engine::EventSystem::Current();
  return events ? events->RaycastAll({screen.x, screen.y}) : std::vector<Engine::RaycastResult>{};
}

IElement* ElementOn(const Engine::GameObject& object) {
  for (const auto& component : object.Components())
    if (auto* element = dynamic_cast<IElement*>(component.get()); element && !component->IsDestroyed()) return element;
  return nullptr;
}

// An element that is not IClickable has no switch to turn off, so it counts as pickable.
bool IsPickable(IElement& element) {
  auto* clickable = dynamic_cast<IClickable*>(&element);
  return !clickable || !clickable->DisableClick();
}

// Takes the pointer twice: screen for the UI raycast, canvas for the distance to lines after
// WorldToLine.
std::vector<IElement*> OrderedElementsAtPosition(const GraphManager& graphManager, Engine::Vector3 screen,
                                                 Engine::Vector3 canvas) {
  std::vector<IElement*> elements;
  for (const auto& hit : RaycastUIAll(screen)) {
    IElement* element = hit.gameObject ? ElementOn(*hit.gameObject) : nullptr;
    if (element && IsPickable(*element)) elements.push_back(element);
  }
  Engine::Vector3 line = graphManager.WorldToLine(canvas);
  if (Connection* closest =
          FindClosestConnectionToPosition(graphManager, {line.x, line.y}, graphManager.connectionDetectionDistance);
      closest && !closest->DisableClick())
    elements.push_back(closest);
  // Stability keeps the raycast order among equals: hits with priorities 1 (A), 2 (B), 1 (C) come
  // out as B, A, C.
  std::stable_sort(elements.begin(), elements.end(),
                   [](IElement* a, IElement* b) { return a->Priority() > b->Priority(); });
  return elements;
}

Connection* FindClosestConnectionToPosition(const GraphManager& graphManager, Engine::Vector2 position,
                                            float maxDistance) {
  Connection* closest = nullptr;
  float best = maxDistance;
  const Engine::Affine2D content =
      graphManager.lineRenderer ? graphManager.lineRenderer->ContentWorld() : Engine::Affine2D{};
  for (const auto& connection : graphManager.localConnections) {
    Engine::Vector2 at = connection->line.FromScreen(position, content);
    float d = PLXUtility::DistanceToConnection(*connection, at, best);
    // The second test admits a line exactly at the limit, but only while nothing is chosen. With a
    // limit of 10, distances 10, 10, 8 pick the first, keep it, then pick the third.
    if (d < best || (!closest && d <= best)) {
      best = d;
      closest = connection.get();
    }
  }
  return closest;
}

}  // namespace Halfday::Graph::Raycaster
