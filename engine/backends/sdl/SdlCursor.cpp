/*
 * Maps pointer requests onto SDL: visibility is read back from SDL itself, while the lock mode is
 * kept here and changes only once SDL has accepted the relative-mode switch.
 */
#include "engine/backends/sdl/SdlCursor.h"

#include "engine/kernel/Log.h"

#include <SDL.h>

#include <cmath>

namespace Engine {

void SdlCursor::Warp(Vector2 position) {
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
  // The inverse of the input feed's mapping: y down, window units, pixel centres.
  const float x = (position.x - 0.5f) / _coordinates.scaleX;
  // With a height of 720 and a scale of 1, y 719.5 goes to window row 0 and y 0.5 to row 719.
  const float y = (_coordinates.height - position.y - 0.5f) / _coordinates.scaleY;
  SDL_WarpMouseInWindow(_window, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

void SdlCursor::SetVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

bool SdlCursor::Visible() const { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

void SdlCursor::SetLockMode(Input::CursorLockMode mode) {
  if (mode == _lock) return;
  const bool relative = mode == Input::CursorLockMode::Locked;
  // Tried before anything else changes: on failure the grab and _lock stay as they were, so the
  // same request can be made again.
  if (SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE) != 0) {
    Log::Warning("The cursor cannot be {}: {}", relative ? "locked" : "unlocked", SDL_GetError());
    return;
  }
  SDL_SetWindowMouseGrab(_window, mode == Input::CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
  _lock = mode;
}

float SdlWindowDpi(SDL_Window* window) {
  const int display = SDL_GetWindowDisplayIndex(window);
  float diagonal = 0;
  if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, nullptr, nullptr) != 0) return 0;
  return std::isfinite(diagonal) && diagonal > 0 ? diagonal : 0;
}

}  // namespace Engine
