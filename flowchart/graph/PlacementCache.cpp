#include "flowchart/graph/PlacementCache.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentLookup.h"

namespace Halfday::Graph {

const PlacementCache::Placement& PlacementCache::Of(const Engine::GameObject& object) {
  std::size_t depth = 0;
  for (const Engine::GameObject* above = object.Parent(); above; above = above->Parent()) ++depth;
  return At(object, depth);
}

const PlacementCache::Placement& PlacementCache::At(const Engine::GameObject& object, std::size_t depth) {
  if (depth < _chain.size() && _chain[depth].object == &object) return _chain[depth].placement;
  Placement placement;
  placement.rectTransform = Engine::RectTransform::Of(object);
  const Engine::GameObject* parent = object.Parent();
  const Engine::Transform& t = object.LocalTransform();
  // A canvas may start its own walk (a root canvas); only a plain object continues its parent's.
  if (!parent || Engine::ExactComponent<Engine::Canvas>(object)) {
    placement.rect = Engine::RectTransform::ResolveOf(object);
    placement.position = object.Position();
    placement.rotation = object.Rotation();
    placement.lossyScale = object.LossyScale();
  } else {
    const Placement& above = At(*parent, depth - 1);
    placement.rect = Engine::RectTransform::ResolveStep(object, placement.rectTransform, &above.rect, true);
    placement.position = above.position + above.rotation.Rotate(Scale(above.lossyScale, t.LocalPosition));
    placement.rotation = above.rotation * t.LocalRotation;
    placement.lossyScale = Scale(above.lossyScale, t.LocalScale);
  }
  // Deeper entries belonged to another branch. Each kept entry is right for its own object, so
  // a canvas that started its own walk may sit under entries of another chain.
  _chain.resize(depth);
  return _chain.emplace_back(Kept{&object, placement}).placement;
}

}  // namespace Halfday::Graph
