/*
 * Registers the two input components with the global registry, from which scene data can use them.
 */
#include "devices/input/InputComponents.h"

#include "devices/input/RegisterBackButton.h"
#include "devices/input/VirtualMouse.h"

namespace Halfday {

void RegisterInputComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<VirtualMouse>();
  registry.Register<RegisterBackButton>();
}

}  // namespace Halfday
