/*
 * Brings up an SDL window, renderer, UI and input, each step using the ones before it, then runs a
 * frame as events, runtime tick and present. Input events are offered both to the input feed and,
 * translated, to the global queue. Both paths and the cursor share one window-to-renderer mapping,
 * which is refreshed when the window's size or display changes. Open must have succeeded before
 * Frame runs, because Frame uses the renderer unchecked.
 */
#include "engine/backends/sdl/SdlBackend.h"

#include "engine/backends/sdl/SdlCursor.h"
#include "engine/kernel/Log.h"
#include "engine/ui/Screen.h"
#include "engine/ui/SystemBrowser.h"

#include <SDL.h>

namespace Engine {

SdlBackend::SdlBackend(Runtime& runtime, SdlWindowOptions options) : Backend(runtime), _options(std::move(options)) {}

SdlBackend::~SdlBackend() {
  _inputFeed.reset();
  // The cursor holds the raw window pointer, so it is let go before the window is destroyed.
  _input.SetCursor(nullptr);
  _input.Detach();
  SystemBrowser::SetOpener(nullptr);
  // Reverse order of creation: the UI was given the camera, the camera the renderer, and the
  // renderer draws to the window. After an Open that stopped halfway, resetting the empty pointers
  // does nothing.
  _ui.reset();
  _camera.reset();
  _renderer.reset();
  if (_window) SDL_DestroyWindow(_window);
  if (_sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlBackend::Open(std::string& error) {
  // Touches arrive as touches; no synthetic mouse events from them, nor touches from the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL video could not start: ") + SDL_GetError();
    return false;
  }
  // Set only after the init succeeded, so the destructor gives back the video subsystem only if
  // this object took it.
  _sdlStarted = true;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (_options.Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  _window = SDL_CreateWindow(_options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _options.Width,
                             _options.Height, flags);
  if (!_window) {
    error = std::string("Could not open the window: ") + SDL_GetError();
    return false;
  }
  // Drawn in software, the window's surface is shown as it is: SDL would otherwise present it
  // through a GL texture, which under a software GL costs more than the drawing (a user's
  // SDL_FRAMEBUFFER_ACCELERATION still decides).
  if (_options.SoftwareRenderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Uint32 rendererFlags = _options.SoftwareRenderer ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  // A target frame rate paces the loop by itself, so vsync is asked for only when none is set.
  if (!_options.SoftwareRenderer && _runtime.App().TargetFrameRate() <= 0) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
  SDL_Renderer* renderer = SDL_CreateRenderer(_window, -1, rendererFlags);
  if (!renderer && !_options.SoftwareRenderer) {
    Log::Warning("No accelerated renderer ({}); drawing in software", SDL_GetError());
    renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer) {
    error = std::string("Could not create a renderer: ") + SDL_GetError();
    return false;
  }
  _renderer = std::make_unique<SdlRenderer>(renderer, &_runtime.Workers());
  // Needs the renderer for its pixel size, and fills the mapping before the cursor and the first
  // events use it.
  UpdateCoordinates();
  _camera = std::make_unique<VideoCamera>(*_renderer);
  _ui = std::make_unique<UISystem>(_runtime, _camera.get());
  _input.AttachTo(_runtime);
  _input.SetCursor(std::make_unique<SdlCursor>(_window, _coordinates));
  _inputFeed = std::make_unique<SdlInputFeed>(_input);
  std::string padError;
  // A failure here is only logged, and the window still opens.
  if (!_inputFeed->Open(padError)) Log::Warning("{}", padError);
  SystemBrowser::SetOpener([](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
      Log::Error("Could not open '{}': {}", url, SDL_GetError());
      return false;
    }
    return true;
  });
  return true;
}

void SdlBackend::UpdateCoordinates() {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(_window, &ww, &wh);
  _coordinates.width = static_cast<float>(_renderer->Width());
  _coordinates.height = static_cast<float>(_renderer->Height());
  // Renderer pixels per window unit: a window 1280 units wide with 2560 pixels gives 2. A window
  // size of 0 falls back to 1 instead of dividing by zero.
  _coordinates.scaleX = ww > 0 ? _coordinates.width / static_cast<float>(ww) : 1.0f;
  _coordinates.scaleY = wh > 0 ? _coordinates.height / static_cast<float>(wh) : 1.0f;
  Screen::SetSize({_coordinates.width, _coordinates.height});
  Screen::SetDpi(SdlWindowDpi(_window));
}

void SdlBackend::PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      // The rest of the queue is still drained, and Frame goes on to tick and present.
      _runtime.Quit();
      continue;
    }
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)) {
      UpdateCoordinates();
      continue;
    }
    if (_inputFeed) _inputFeed->Handle(event, _coordinates);
    if (auto translated = TranslateSdlEvent(event, _coordinates)) InputQueue::Global().Push(std::move(*translated));
  }
}

void SdlBackend::Frame() {
  PollEvents();
  _runtime.Tick();
  _renderer->Present();
}

}  // namespace Engine
