/*
 * Keeps one stereo flag that both the loader events and the toggle can change. FirstFrame
 * subscribes to those sources and then watches the flag itself, so whichever source changed it,
 * publishing and saving happen in one place. The callbacks hold the component weakly and do
 * nothing harmful to the flag once it is gone.
 */
#include "devices/xr/UIXRLoaderController.h"

#include "devices/settings/GameSettings.h"
#include "devices/xr/XRLoaderContainer.h"
#include "engine/kernel/Log.h"
#include "engine/reactive/Disposable.h"
#include "engine/reactive/FrameSources.h"
#include "engine/xr/XRManager.h"

namespace Halfday {

Engine::Subject<bool>& UIXRLoaderController::OnVRModeChagned() {
  static Engine::Subject<bool> stream{"UIXRLoaderController.OnVRModeChagned"};
  return stream;
}

Engine::RoutineHandle UIXRLoaderController::InitLoader() {
  return StartRoutine([]() -> Engine::Routine {
    Engine::XR::XRManager::Current().Display().Start();
    co_await Engine::WaitNextFrame{};
  }());
}

void UIXRLoaderController::FirstFrame() {
  std::weak_ptr<UIXRLoaderController> weak = std::static_pointer_cast<UIXRLoaderController>(shared_from_this());
  using Loader = std::shared_ptr<Engine::XR::XRLoader>;
  XRLoaderContainer::OnStart()
      .Subscribe([weak](const Loader& loader) {
        auto self = weak.lock();
        if (!self || !loader) return;
        Engine::Log::Info("XR name {}", loader->Name());
        // A loader event sets just the flag; the camera's stereo target is changed in Stereo,
        // which the toggle calls.
        if (loader->Name() == StereoLoaderName) self->_isVRMode = true;
      })
      .AddTo(*this);
  XRLoaderContainer::OnStop()
      .Subscribe([weak](const Loader& loader) {
        auto self = weak.lock();
        if (self && loader && loader->Name() == StereoLoaderName) self->_isVRMode = false;
      })
      .AddTo(*this);

  if (_toggleSubsystem) {
    if (auto settings = GameSettings::Instance()) _toggleSubsystem->SetIsOn(settings->DeviceSetting.IsVRMode);
    // The listener is added after the toggle has taken the saved value, so that first set does not
    // reach Stereo.
    const int id = _toggleSubsystem->onValueChanged.AddListener([weak](bool on) {
      if (auto self = weak.lock()) self->Stereo(on);
    });
    // The listener's id is kept so that disposal removes exactly this one. The toggle is held
    // weakly because it may be destroyed before this component.
    std::weak_ptr<Engine::Toggle> toggle = _toggleSubsystem;
    Engine::Disposable([toggle, id] {
      if (auto t = toggle.lock()) t->onValueChanged.RemoveListener(id);
    }).AddTo(*this);
  }

  // Polling compares values between frames, so a flag that is switched and switched back within
  // one frame is not reported.
  Engine::ObserveEveryValueChanged([weak] {
    auto self = weak.lock();
    return self && self->_isVRMode;
  })
      .Subscribe([](bool on) {
        OnVRModeChagned().OnNext(on);
        if (auto settings = GameSettings::Instance()) settings->DeviceSetting.IsVRMode = on;
      })
      .AddTo(*this);
}

void UIXRLoaderController::Stereo(bool on) {
  _isVRMode = on;
  if (_mainCamera)
    _mainCamera->SetStereoTarget(on ? Engine::Camera::StereoTarget::Both : Engine::Camera::StereoTarget::None);
}

}  // namespace Halfday
