#pragma once
// Where objects stand, resolved once for one write of records: a graph's nodes share a parent
// and a node's ports sit under it, so each object's chain is walked once instead of once per
// object below it (and three times per object: world position, pivot position and depth). The
// values are exactly what RectTransform and GameObject give; the cache is only good while
// nothing moves, so it lives for one write.
//
// A write asks in tree order (a node, its ports, their control points, the next node), so the
// cache keeps the last chain asked for, one placement per depth: a parent is found where its
// depth says, without a map or an allocation per object.
#include "engine/kernel/Math.h"
#include "engine/kernel/Object.h"
#include "engine/ui/RectTransform.h"

#include <cstddef>
#include <vector>

namespace Halfday::Graph {

class PlacementCache {
 public:
  struct Placement {
    const Engine::RectTransform* rectTransform = nullptr;  // RectTransform::Of, or none
    Engine::RectTransform::Resolved rect;                  // world matrix and pivot position
    Engine::Vector3 position;                              // GameObject::Position()
    Engine::Quaternion rotation;                           // GameObject::Rotation()
    Engine::Vector3 lossyScale;                            // GameObject::LossyScale()
  };

  // Good until the next call.
  const Placement& Of(const Engine::GameObject& object);

 private:
  const Placement& At(const Engine::GameObject& object, std::size_t depth);

  struct Kept {
    const Engine::GameObject* object = nullptr;
    Placement placement;
  };
  std::vector<Kept> _chain;  // [depth]: the object last resolved at that depth
};

}  // namespace Halfday::Graph
