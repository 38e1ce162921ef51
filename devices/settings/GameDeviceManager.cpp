/*
 * Keeps the camera's pose driver in step with the device mode. CheckDevice runs at the start and
 * again for each published mode, reading the mode from GameSettings rather than from the event.
 */
#include "devices/settings/GameDeviceManager.h"

#include "core/utils/Depug.h"
#include "devices/settings/GameSettings.h"

#include <fmt/format.h>

namespace Halfday {

void GameDeviceManager::FirstFrame() {
  CheckDevice();
  std::weak_ptr<GameDeviceManager> weak = std::static_pointer_cast<GameDeviceManager>(shared_from_this());
  GameSettings::OnDeviceModeChanged()
      .Subscribe([weak](DeviceMode) {
        // The weak pointer keeps the subscription from owning the component; once that is gone,
        // the handler does nothing.
        if (auto self = weak.lock()) self->CheckDevice();
      })
      .AddTo(*this);
}

void GameDeviceManager::CheckDevice() {
  DeviceMode mode = GameSettings::Instance()->DeviceSetting.DeviceMode;
  Depug::LogColor(fmt::format("CheckDevice() called {0}", DeviceModeText(mode)), LogColors::White);
  if (!_cameraTrakposeDriver) return;
  if (mode == DeviceMode::VR) _cameraTrakposeDriver->SetEnabled(true);
  if (mode == DeviceMode::MobileVR) _cameraTrakposeDriver->SetEnabled(false);
}

}  // namespace Halfday
