#pragma once
// The stereo switch. Starting the loader named "Cardboard" (from a loader row) turns the stereo
// flag on and stopping it turns it off; the stereo toggle sets the flag and the main camera's
// stereo target (both eyes or none). Every frame the flag, when it changed (the current value
// at start), is published on OnVRModeChagned and written to the device setting's IsVRMode, by
// itself: the mode table does not run and OnDeviceModeChanged is not published.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Routine.h"
#include "engine/reactive/Subject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Toggle.h"
#include "engine/xr/XRLoader.h"

namespace Halfday {

class UIXRLoaderController : public Engine::Component {
  HALFDAY_COMPONENT(UIXRLoaderController, "Halfday::UIXRLoaderController")

 public:
  static void DescribeFields(Engine::FieldList<UIXRLoaderController>& f) {
    f.Add("_toggleSubsystem", &UIXRLoaderController::_toggleSubsystem);
    f.Add("_mainCamera", &UIXRLoaderController::_mainCamera);
    f.Add("_isVRMode", &UIXRLoaderController::_isVRMode);
    f.AddOperation("InitLoader", &UIXRLoaderController::StartInitLoader);
  }

  // The name of the phone stereo viewer's loader.
  static constexpr std::string_view StereoLoaderName = "Cardboard";

  // Live for the run; never completed. No listener in the game.
  static Engine::Subject<bool>& OnVRModeChagned();

  // Starts the display subsystem, waits one frame and ends. The XR manager's own loader
  // initialisation is left to the loader rows and XRStartup.
  Engine::RoutineHandle InitLoader();
  void StartInitLoader() { (void)InitLoader(); }

  bool IsVRMode() const { return _isVRMode; }
  void SetToggle(Engine::Ref<Engine::Toggle> toggle) { _toggleSubsystem = std::move(toggle); }
  void SetMainCamera(Engine::Ref<Engine::Camera> camera) { _mainCamera = std::move(camera); }
  void SetIsVRMode(bool on) { _isVRMode = on; }

 protected:
  void FirstFrame() override;

 private:
  void Stereo(bool on);

  Engine::Ref<Engine::Toggle> _toggleSubsystem;
  Engine::Ref<Engine::Camera> _mainCamera;
  bool _isVRMode = true;
};

}  // namespace Halfday
