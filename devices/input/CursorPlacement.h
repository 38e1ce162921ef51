#pragma once
// Places the software cursor: its rectangle's pivot on a screen point.
#include "engine/kernel/Math.h"

namespace Engine {
class RectTransform;
}

namespace Halfday {

void PlaceCursor(Engine::RectTransform& cursor, Engine::Vector2 screen);

}  // namespace Halfday
