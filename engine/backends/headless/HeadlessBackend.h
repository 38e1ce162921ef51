#pragma once
// Drives the frame loop without a window: no input, and a null renderer that keeps no draw
// calls, so the UI still lays out and builds its draw lists.
#include "engine/kernel/Backend.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"

#include <memory>
#include <string>

namespace Engine {

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(Runtime& runtime) : Backend(runtime) {}

  // Never fails.
  bool Open(std::string& error) override;
  bool IsOpen() const override { return _ui != nullptr; }
  void Frame() override;

  UISystem& UI() { return *_ui; }

 private:
  std::unique_ptr<NullRenderer> _renderer;
  std::unique_ptr<UISystem> _ui;
};

}  // namespace Engine
