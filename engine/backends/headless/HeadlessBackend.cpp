#include "engine/backends/headless/HeadlessBackend.h"

namespace Engine {

HeadlessBackend::HeadlessBackend(Runtime& runtime) : Backend(runtime) {
  auto cursor = std::make_unique<Input::RecordedCursor>(_input);
  _cursor = cursor.get();
  _input.SetCursor(std::move(cursor));
}

bool HeadlessBackend::Open(std::string&) {
  _renderer = std::make_unique<NullRenderer>();
  // Nothing reads texture pixels or draw calls without a window: none are kept.
  _renderer->SetRecording(false);
  _camera = std::make_unique<VideoCamera>(*_renderer);
  _ui = std::make_unique<UISystem>(_runtime, _camera.get());
  _input.AttachTo(_runtime);
  return true;
}

void HeadlessBackend::Frame() { _runtime.Tick(); }

}  // namespace Engine
