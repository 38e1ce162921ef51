#pragma once
// The registry of the two view cameras, set from scene data: the 2D view's and the 360 view's.
#include "core/singletons/MonoSingleton.h"
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class CameraManager : public MonoSingleton<CameraManager> {
  HALFDAY_COMPONENT(CameraManager, "Halfday::CameraManager")

 public:
  static void DescribeFields(Engine::FieldList<CameraManager>& f) {
    f.Add("Camera2D", &CameraManager::Camera2D).Add("CameraVR", &CameraManager::CameraVR);
  }

  Engine::Ref<Engine::GameObject> Camera2D;
  Engine::Ref<Engine::GameObject> CameraVR;
};

// Registers the device components with the component registry, so scene data can place them.
void RegisterDeviceComponents();

}  // namespace Halfday
