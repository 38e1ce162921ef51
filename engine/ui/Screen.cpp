#include "engine/ui/Screen.h"

namespace Engine::Screen {

namespace {
Vector2 g_size{1280, 720};
}

Vector2 Size() { return g_size; }
void SetSize(Vector2 pixels) { g_size = pixels; }

}  // namespace Engine::Screen
