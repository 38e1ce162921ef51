/*
 * Shifts a rectangle's anchored position by the gap between its pivot and the target, measured in
 * the parent's local space where possible.
 */
#include "flowchart/graph/RectPlacement.h"

#include "engine/ui/RectTransform.h"

namespace Halfday::Graph {

void MoveRectToWorld(Engine::RectTransform& rect, Engine::Vector2 world) {
  Engine::Vector2 now = rect.WorldPosition();
  Engine::Vector2 delta = world - now;
  // Under a parent scaled by 2, a world gap of 10 becomes a local step of 5. If either conversion
  // fails, the plain world difference stays.
  if (Engine::RectTransform* parent = rect.ParentRectTransform()) {
    Engine::Vector2 a, b;
    if (parent->ScreenPointToLocal(now, a) && parent->ScreenPointToLocal(world, b)) delta = b - a;
  }
  rect.SetAnchoredPosition(rect.AnchoredPosition() + delta);
}

}  // namespace Halfday::Graph
