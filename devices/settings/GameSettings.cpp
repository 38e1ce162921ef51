/*
 * Keeps the device mode and its input switches in agreement within one DeviceSetting record. A
 * change seen by the watch that FirstFrame sets up runs UpdateDeviceMode, which sets the switches
 * from the mode, and then UpdateDeviceSetting, which derives the mode back from them and publishes
 * it.
 */
#include "devices/settings/GameSettings.h"

#include "engine/kernel/Log.h"
#include "engine/reactive/FrameSources.h"

namespace Halfday {

Engine::Subject<DeviceMode>& GameSettings::OnDeviceModeChanged() {
  // Built on first use, so a subscriber can come before any GameSettings exists and still share
  // the same stream.
  static Engine::Subject<DeviceMode> stream{"GameSettings.OnDeviceModeChanged"};
  return stream;
}

void GameSettings::ChangeVRMode(bool isVRMode) {
  Engine::Log::Info("Change VR mode {}", isVRMode ? "True" : "False");
  DeviceSetting.IsVRMode = isVRMode;
}

void GameSettings::ActiveGyroScope(bool isActive) { DeviceSetting.EnableGyroscope = isActive; }

void GameSettings::ActiveTouchInput(bool isActive) { DeviceSetting.EnableTouchInput = isActive; }

void GameSettings::FirstFrame() {
  std::weak_ptr<GameSettings> weak = std::static_pointer_cast<GameSettings>(shared_from_this());
  Engine::ObserveEveryValueChanged([weak] {
    auto self = weak.lock();
    // The fallback only gives the watch a value once the component is gone; the handler then finds
    // nothing to update.
    return self ? self->DeviceSetting.DeviceMode : DeviceMode::Mobile2D;
  })
      .Subscribe([weak](DeviceMode) {
        if (auto self = weak.lock()) self->UpdateDeviceMode();
      })
      .AddTo(*this);
}

void GameSettings::UpdateDeviceMode() {
  auto& s = DeviceSetting;
  Engine::Log::Info("UpdateDeviceMode {}", DeviceModeText(s.DeviceMode));
  switch (s.DeviceMode) {
    case DeviceMode::VR:
      s.EnableGyroscope = false, s.EnableTouchInput = false, s.IsVRMode = true;
      break;
    case DeviceMode::MobileVR:
      s.EnableGyroscope = true, s.EnableTouchInput = true, s.IsVRMode = false;
      break;
    case DeviceMode::Cardboard:
      s.EnableGyroscope = true, s.EnableTouchInput = false, s.IsVRMode = false;
      break;
    case DeviceMode::Mobile2D:
      s.EnableGyroscope = false, s.EnableTouchInput = true, s.IsVRMode = false;
      break;
    default:  // AR, PC, IOS keep their switches
      break;
  }
  UpdateDeviceSetting();
}

void GameSettings::UpdateDeviceSetting() {
  auto& s = DeviceSetting;
  // Stereo is tested first and wins over the gyroscope. PC with the gyroscope on and touch off
  // becomes Cardboard, while MobileVR has both on and stays as it is.
  if (s.IsVRMode)
    s.DeviceMode = DeviceMode::VR;
  else if (s.EnableGyroscope && !s.EnableTouchInput)
    s.DeviceMode = DeviceMode::Cardboard;
  // Named after the derivation, so the name matches the mode that is published.
  s.DeviceModeName = s.DeviceMode == DeviceMode::Mobile2D ? "2D" : "VR";
  OnDeviceModeChanged().OnNext(s.DeviceMode);
}

}  // namespace Halfday
