#pragma once
// The size of the output in pixels, which root canvases fill. Set by the UI system from its
// renderer each frame, and by the window backend when the window is resized.
#include "engine/kernel/Math.h"

namespace Engine::Screen {

Vector2 Size();
void SetSize(Vector2 pixels);
inline float Width() { return Size().x; }
inline float Height() { return Size().y; }

}  // namespace Engine::Screen
