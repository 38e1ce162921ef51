/*
 * Adds both input canvas controllers to the global component registry, so that scene data can name
 * them as components.
 */
#include "debug/inputcanvases/InputCanvasComponents.h"

#include "debug/inputcanvases/UIEventSystemDebugController.h"
#include "debug/inputcanvases/UIVirtualMouseDebugController.h"

namespace Halfday {

void RegisterInputCanvasComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<UIEventSystemDebugController>();
  registry.Register<UIVirtualMouseDebugController>();
}

}  // namespace Halfday
