#pragma once
// Where objects stand, resolved once for one write of records: a graph's nodes share a parent
// and a node's ports sit under it, so each object's chain is walked once instead of once per
// object below it (and three times per object: world position, pivot position and depth). The
// values are exactly what RectTransform and GameObject give; the cache is only good while
// nothing moves, so it lives for one write.
#include "engine/kernel/Math.h"
#include "engine/kernel/Object.h"
#include "engine/ui/RectTransform.h"

#include <unordered_map>

namespace Halfday::Graph {

class PlacementCache {
 public:
  struct Placement {
    Engine::RectTransform::Resolved rect;  // world matrix and pivot position
    Engine::Vector3 position;              // GameObject::Position()
    Engine::Quaternion rotation;           // GameObject::Rotation()
    Engine::Vector3 lossyScale;            // GameObject::LossyScale()
  };

  const Placement& Of(const Engine::GameObject& object);

 private:
  std::unordered_map<const Engine::GameObject*, Placement> _placements;
};

}  // namespace Halfday::Graph
