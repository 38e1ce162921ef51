#pragma once
// The size of the output in pixels, which root canvases fill. Set by the UI system from its
// renderer each frame, and by the window backend when the window is resized. The density
// (dots per inch) is the window backend's report; 0 means unknown (no window, or a driver that
// cannot tell), so callers fall back to their own default.
#include "engine/kernel/Math.h"

namespace Engine::Screen {

Vector2 Size();
void SetSize(Vector2 pixels);
inline float Width() { return Size().x; }
inline float Height() { return Size().y; }

float Dpi();
// A value that is not finite or not above 0 is kept as 0 (unknown).
void SetDpi(float dotsPerInch);

}  // namespace Engine::Screen
