#pragma once
// The device setting of the run. When it starts, it watches DeviceSetting.DeviceMode once per
// frame (the current value at once, then each change): a new mode sets the input and stereo
// switches from the mode table, the mode is derived back from the switches (stereo -> VR,
// gyroscope without touch -> Cardboard), the name becomes "2D" or "VR", and the mode is
// published on OnDeviceModeChanged. A derived mode that differs is seen as a change in the next
// frame and runs the table once more.
#include "core/singletons/MonoSingleton.h"
#include "devices/settings/DeviceSetting.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Subject.h"

namespace Halfday {

class GameSettings : public MonoSingleton<GameSettings> {
  HALFDAY_COMPONENT(GameSettings, "Halfday::GameSettings")

 public:
  static void DescribeFields(Engine::FieldList<GameSettings>& f) { f.Add("DeviceSetting", &GameSettings::DeviceSetting); }

  // Lives for the run; never completed.
  static Engine::Subject<Halfday::DeviceMode>& OnDeviceModeChanged();

  Halfday::DeviceSetting DeviceSetting;

  // These set one switch only: no table, no publication.
  void ChangeVRMode(bool isVRMode);
  void ActiveGyroScope(bool isActive);
  void ActiveTouchInput(bool isActive);

  void UpdateDeviceMode();
  void UpdateDeviceSetting();

 protected:
  void FirstFrame() override;
};

}  // namespace Halfday
