#pragma once
// The window's system pointer behind the input system's SystemCursor: SDL's warp (the mouse
// motion it causes reaches the input like any other), cursor visibility, and locking as
// relative mouse mode (Locked) or a mouse grab (Confined).
#include "engine/backends/sdl/SdlEvents.h"
#include "engine/input/SystemCursor.h"

struct SDL_Window;

namespace Engine {

class SdlCursor final : public Input::SystemCursor {
 public:
  // coordinates are the backend's, kept by reference (renderer pixels per window unit).
  SdlCursor(SDL_Window* window, const SdlCoordinates& coordinates) : _window(window), _coordinates(coordinates) {}

  void Warp(Vector2 position) override;
  void SetVisible(bool visible) override;
  bool Visible() const override;
  void SetLockMode(Input::CursorLockMode mode) override;
  Input::CursorLockMode LockMode() const override { return _lock; }

 private:
  SDL_Window* _window;
  const SdlCoordinates& _coordinates;
  Input::CursorLockMode _lock = Input::CursorLockMode::None;
};

// The density of the window's display in dots per inch, or 0 when SDL cannot tell.
float SdlWindowDpi(SDL_Window* window);

}  // namespace Engine
