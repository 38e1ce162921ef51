/*
 * Hands the device component types, the tracked-pose driver among them, to the global registry
 * that scene data relies on.
 */
#include "devices/settings/CameraManager.h"

#include "devices/settings/GameDeviceManager.h"
#include "devices/settings/GameSettings.h"

namespace Halfday {

void RegisterDeviceComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<GameSettings>();
  registry.Register<GameDeviceManager>();
  registry.Register<TrackedPoseDriver>();
  registry.Register<CameraManager>();
}

}  // namespace Halfday
