#pragma once
// Picking for touch editing: what lies under a screen point, by the UI's raycast (topmost
// first) and by distance to the graph's connection lines, ranked by element priority
// (ports 2, nodes 1, connections 0, context-menu items -10; equal ones keep their order).
// Elements whose DisableClick is set are unseen.
#include "engine/kernel/Math.h"
#include "engine/ui/EventInterfaces.h"

#include <vector>

namespace Engine {
class GameObject;
}

namespace Halfday::Graph {

class Connection;
class GraphManager;
class IElement;

namespace Raycaster {

// The UI hits under the point through the current event system; none without one.
std::vector<Engine::RaycastResult> RaycastUIAll(Engine::Vector3 screen);
// The first component of the object that is a kit element, or nullptr.
IElement* ElementOn(const Engine::GameObject& object);
// Clickable elements with DisableClick set are left out.
bool IsPickable(IElement& element);
std::vector<IElement*> OrderedElementsAtPosition(const GraphManager& graphManager, Engine::Vector3 screen,
                                                 Engine::Vector3 canvas);
// The graph's connection nearest to the point (line coordinates) within maxDistance, the first
// on a tie; nullptr when none is that near.
Connection* FindClosestConnectionToPosition(const GraphManager& graphManager, Engine::Vector2 position,
                                            float maxDistance);

}  // namespace Raycaster

}  // namespace Halfday::Graph
