/*
 * Keeps one stored input source per runtime and converts its pointer position for a graph's
 * canvas.
 */
#include "flowchart/graph/InputManager.h"

#include "flowchart/graph/GraphManager.h"

#include "engine/kernel/PerRuntime.h"
#include "engine/kernel/Runtime.h"

namespace Halfday::Graph {

namespace {
InputManager*& Stored() {
  // With no current runtime this process-wide slot stands in, so callers get a valid reference
  // either way.
  static InputManager* detached = nullptr;
  if (!Engine::Runtime::HasCurrent()) return detached;
  static Engine::PerRuntime<InputManager*> stored;
  return stored.Get(Engine::Runtime::Current());
}
}  // namespace

InputManager* InputManager::Instance() {
  InputManager*& stored = Stored();
  // A destroyed source fails this test and its slot is searched again.
  if (stored && !stored->IsDestroyed()) return stored;
  stored = nullptr;
  if (!Engine::Runtime::HasCurrent()) return nullptr;
  if (auto found = Engine::Runtime::Current().Scenes().FindFirst<InputManager>()) stored = found.get();
  return stored;
}

void InputManager::OnDestroy() {
  // Another instance's destruction leaves the stored source in place.
  if (Stored() == this) Stored() = nullptr;
}

Engine::Vector3 InputManager::GetCanvasPointerPosition(const GraphManager& graphManager) {
  Engine::Vector3 screen = ScreenPointerPosition();
  if (graphManager.CanvasRenderMode() == Engine::Canvas::RenderMode::ScreenSpaceOverlay) return screen;
  return graphManager.ScreenToCanvasPoint(screen);
}

}  // namespace Halfday::Graph
