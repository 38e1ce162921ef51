#pragma once
// Switches the scene camera's tracked-pose driver by device mode: on for VR, off for MobileVR,
// untouched otherwise; once when it starts and on every OnDeviceModeChanged while it lives.
#include "core/singletons/MonoInstance.h"
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

// The head-tracking driver of a camera; only whether it is enabled matters on this platform.
class TrackedPoseDriver : public Engine::Component {
  HALFDAY_COMPONENT(TrackedPoseDriver, "Halfday::TrackedPoseDriver")
};

class GameDeviceManager : public MonoInstance<GameDeviceManager> {
  HALFDAY_COMPONENT(GameDeviceManager, "Halfday::GameDeviceManager")

 public:
  static void DescribeFields(Engine::FieldList<GameDeviceManager>& f) {
    f.Add("_cameraTrakposeDriver", &GameDeviceManager::_cameraTrakposeDriver);
  }

  void CheckDevice();

 protected:
  void FirstFrame() override;

 private:
  Engine::Ref<TrackedPoseDriver> _cameraTrakposeDriver;
};

}  // namespace Halfday
