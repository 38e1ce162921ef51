/*
 * Hands the prototype component types to the global registry; scene data naming them needs this
 * call first.
 */
#include "devices/prototypes/PrototypeComponents.h"

#include "devices/prototypes/AndroidCameraRotation.h"
#include "devices/prototypes/POCVRmode.h"

namespace Halfday {

void RegisterDevicePrototypeComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<POCVRmode>();
  registry.Register<AndroidCameraRotation>();
}

}  // namespace Halfday
