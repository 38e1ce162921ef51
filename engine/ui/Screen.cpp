/*
 * Holds the output size and density for the whole process; a new size marks the UI tree as
 * changed, while an equal size or a density update does not.
 */
#include "engine/ui/Screen.h"

#include "engine/ui/TreeVersion.h"

#include <cmath>

namespace Engine::Screen {

namespace {
Vector2 g_size{1280, 720};
float g_dpi = 0;
}  // namespace

Vector2 Size() { return g_size; }
void SetSize(Vector2 pixels) {
  if (pixels == g_size) return;
  g_size = pixels;
  TreeVersion::Changed();
}

float Dpi() { return g_dpi; }
void SetDpi(float dotsPerInch) { g_dpi = std::isfinite(dotsPerInch) && dotsPerInch > 0 ? dotsPerInch : 0; }

}  // namespace Engine::Screen
