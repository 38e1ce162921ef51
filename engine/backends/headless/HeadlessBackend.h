#pragma once
// Drives the frame loop without a window: an input system with no devices (tests add them)
// whose cursor keeps the calls made to it (a warp moves the mouse, when a test added one),
// and a null renderer that keeps no draw calls, so the UI still lays out and builds its draw
// lists, through a video camera so clip pictures take part. The screen density is unknown (0) unless a test sets it.
#include "engine/input/InputSystem.h"
#include "engine/kernel/Backend.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"
#include "engine/video/VideoCamera.h"

#include <memory>
#include <string>

namespace Engine {

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(Runtime& runtime);

  // Never fails.
  bool Open(std::string& error) override;
  bool IsOpen() const override { return _ui != nullptr; }
  void Frame() override;

  UISystem& UI() { return *_ui; }
  // What the UI draws through; video players draw their far and near planes on it.
  VideoCamera& Camera() { return *_camera; }
  Input::InputSystem& Input() { return _input; }
  Input::RecordedCursor& Cursor() { return *_cursor; }

 private:
  Input::InputSystem _input;
  Input::RecordedCursor* _cursor = nullptr;
  std::unique_ptr<NullRenderer> _renderer;
  std::unique_ptr<VideoCamera> _camera;
  std::unique_ptr<UISystem> _ui;
};

}  // namespace Engine
