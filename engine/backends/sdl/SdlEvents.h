#pragma once
// SDL events to engine input events: positions flipped to y up and scaled from window
// coordinates to renderer pixels; touches keep their finger; synthetic mouse events made
// from touches are dropped (the touch itself is delivered).
#include "engine/ui/InputEvents.h"

#include <optional>

union SDL_Event;

namespace Engine {

struct SdlCoordinates {
  float scaleX = 1, scaleY = 1;  // renderer pixels per window unit
  float height = 0;              // renderer height in pixels
  float width = 0;
  Vector2 lastMouse;
};

std::optional<InputEvent> TranslateSdlEvent(const SDL_Event& event, SdlCoordinates& coordinates);
Key TranslateKey(int sdlKeycode);

}  // namespace Engine
