#pragma once
// Moving a UI rectangle so its pivot lands on a world point (screen point on overlay
// canvases), through its parent's rectangle as the kit's control points do.
#include "engine/kernel/Math.h"

namespace Engine {
class RectTransform;
}

namespace Halfday::Graph {

void MoveRectToWorld(Engine::RectTransform& rect, Engine::Vector2 world);

}  // namespace Halfday::Graph
