#include "flowchart/graph/PlacementCache.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentLookup.h"

namespace Halfday::Graph {

const PlacementCache::Placement& PlacementCache::Of(const Engine::GameObject& object) {
  if (auto it = _placements.find(&object); it != _placements.end()) return it->second;
  Placement placement;
  const Engine::GameObject* parent = object.Parent();
  const Engine::Transform& t = object.LocalTransform();
  // A canvas may start its own walk (a root canvas); only a plain object continues its parent's.
  if (!parent || Engine::ExactComponent<Engine::Canvas>(object)) {
    placement.rect = Engine::RectTransform::ResolveOf(object);
    placement.position = object.Position();
    placement.rotation = object.Rotation();
    placement.lossyScale = object.LossyScale();
  } else {
    const Placement& above = Of(*parent);
    placement.rect = Engine::RectTransform::ResolveStep(object, Engine::RectTransform::Of(object), &above.rect, true);
    placement.position = above.position + above.rotation.Rotate(Scale(above.lossyScale, t.LocalPosition));
    placement.rotation = above.rotation * t.LocalRotation;
    placement.lossyScale = Scale(above.lossyScale, t.LocalScale);
  }
  return _placements.emplace(&object, placement).first->second;
}

}  // namespace Halfday::Graph
