#pragma once
// The desktop window: SDL2 video with a renderer, the UI system drawing into it through a
// video camera (so the clip players' planes show), window events fed to the input queue
// (mouse, touch, keys, text, size) and to the input system (keys, mouse, fingers, game
// controllers and joysticks with hot-plug), quit on window close, frames paced to the
// application's target frame rate (vsync when none is set), the system pointer (warp, cursor,
// lock) behind the input system's cursor, the display's density, and the system browser for
// web addresses.
#include "engine/backends/sdl/SdlEvents.h"
#include "engine/backends/sdl/SdlInput.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/kernel/Backend.h"
#include "engine/ui/UISystem.h"
#include "engine/video/VideoCamera.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace Engine {

struct SdlWindowOptions {
  std::string Title = "Halfday";
  int Width = 1280;
  int Height = 720;
  bool SoftwareRenderer = false;  // deterministic pixels (screenshot tests)
  bool Hidden = false;
};

class SdlBackend final : public Backend {
 public:
  SdlBackend(Runtime& runtime, SdlWindowOptions options);
  ~SdlBackend() override;

  // Opens the window; false with error set when SDL video is not available.
  bool Open(std::string& error) override;
  bool IsOpen() const override { return _ui != nullptr; }
  // One frame: events, the runtime's frame (the UI draws at render), present.
  void Frame() override;
  void PollEvents();

  SdlRenderer& Renderer() { return *_renderer; }
  UISystem& UI() { return *_ui; }
  // What the UI draws through; video players draw their far and near planes on it.
  VideoCamera& Camera() { return *_camera; }
  // The keyboard, the mouse, touches and pads as they come and go; updated at the input poll.
  Input::InputSystem& Input() { return _input; }

 private:
  void UpdateCoordinates();

  Input::InputSystem _input;
  std::unique_ptr<SdlInputFeed> _inputFeed;
  SdlWindowOptions _options;
  SDL_Window* _window = nullptr;
  std::unique_ptr<SdlRenderer> _renderer;
  std::unique_ptr<VideoCamera> _camera;
  std::unique_ptr<UISystem> _ui;
  SdlCoordinates _coordinates;
  bool _sdlStarted = false;
};

}  // namespace Engine
