#pragma once
// A game controller SDL thinks is plugged in: every axis and button of SDL's controller layout.
// Returns the device index, or -1 with SDL_GetError() set.
#include <SDL.h>

namespace TestSupport {

inline int AttachVirtualPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Test pad";
  return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace TestSupport
