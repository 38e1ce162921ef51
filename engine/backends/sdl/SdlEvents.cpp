/*
 * Translates single SDL events into engine input events, placing pointers in renderer pixels with
 * y up. Mouse events leave their position in the shared coordinates, where a later wheel event
 * picks it up. Unhandled event types, and mouse events that SDL made from touches, give no value.
 */
#include "engine/backends/sdl/SdlEvents.h"

#include <SDL.h>

namespace Engine {

// Keypad Enter counts as Return, and a key not listed here becomes Key::Other, which no longer
// tells which key it was.
Key TranslateKey(int keycode) {
  switch (keycode) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_TAB: return Key::Tab;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    default: return Key::Other;
  }
}

namespace {

// With scales of 2 and a height of 1440, window point (10, 0) gives (20.5, 1439.5).
Vector2 FromWindow(const SdlCoordinates& c, float x, float y) {
  // The centre of the pixel, y up.
  return {x * c.scaleX + 0.5f, c.height - y * c.scaleY - 0.5f};
}

// Mouse ids are negative so that they cannot meet finger ids, which are masked to zero or above.
int MouseId(std::uint8_t button) {
  switch (button) {
    case SDL_BUTTON_RIGHT: return -2;
    case SDL_BUTTON_MIDDLE: return -3;
    default: return -1;
  }
}

}  // namespace

std::optional<InputEvent> TranslateSdlEvent(const SDL_Event& e, SdlCoordinates& c) {
  InputEvent out;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      out.type = InputEvent::Type::PointerMove;
      out.position = c.lastMouse = FromWindow(c, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      return out;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      out.type = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp;
      out.pointerId = MouseId(e.button.button);
      out.position = c.lastMouse = FromWindow(c, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      return out;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      out.type = InputEvent::Type::Scroll;
      out.position = c.lastMouse;
      out.scrollDelta = {e.wheel.preciseX, e.wheel.preciseY};
      // A flipped wheel reports reversed values, so negating them restores the usual sign: -1
      // becomes 1.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) out.scrollDelta = out.scrollDelta * -1.0f;
      return out;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      out.type = e.type == SDL_FINGERDOWN ? InputEvent::Type::PointerDown
                 : e.type == SDL_FINGERUP ? InputEvent::Type::PointerUp
                                          : InputEvent::Type::PointerMove;
      // Keeping the low 31 bits makes the 64-bit finger id fit an int without turning negative.
      out.pointerId = static_cast<int>(e.tfinger.fingerId & 0x7FFFFFFF);
      // Finger positions are fractions of the window, so they scale by the renderer size directly:
      // y 0.25 at height 720 gives 540.
      out.position = {e.tfinger.x * c.width, c.height - e.tfinger.y * c.height};
      return out;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.type = e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
      out.key = TranslateKey(e.key.keysym.sym);
      return out;
    case SDL_TEXTINPUT:
      out.type = InputEvent::Type::Text;
      out.text = e.text.text;
      return out;
    default: return std::nullopt;
  }
}

}  // namespace Engine
