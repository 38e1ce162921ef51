/*
 * Ties two toggles to two switches of the device setting: the screen loads the toggles once, then
 * polls them and copies changes back.
 */
#include "devices/xr/UIGameModeController.h"

#include "devices/settings/GameSettings.h"
#include "engine/reactive/FrameSources.h"

namespace Halfday {

namespace {

// The toggle's state, every frame it changed (the current one first), into the switch.
void Mirror(Engine::Component& owner, const Engine::Ref<Engine::Toggle>& toggle, bool DeviceSetting::*field) {
  if (!toggle) return;
  std::weak_ptr<Engine::Toggle> weak = toggle;
  Engine::ObserveEveryValueChanged([weak] {
    auto t = weak.lock();
    return t && t->IsOn();
  })
      .Subscribe([weak, field](bool on) {
        // A vanished toggle reads as false above; without this check that false would be saved as
        // the user's choice.
        if (weak.expired()) return;
        if (auto settings = GameSettings::Instance()) settings->DeviceSetting.*field = on;
      })
      .AddTo(owner);
}

}  // namespace

void UIGameModeController::FirstFrame() {
  BaseUI::FirstFrame();
  auto settings = GameSettings::Instance();
  // The toggles must take the saved values before Mirror starts, because its first report writes
  // the toggle's current state into the setting.
  if (settings && _gyroToggle) _gyroToggle->SetIsOn(settings->DeviceSetting.EnableGyroscope);
  if (settings && _touchToggle) _touchToggle->SetIsOn(settings->DeviceSetting.EnableTouchInput);
  Mirror(*this, _gyroToggle, &DeviceSetting::EnableGyroscope);
  Mirror(*this, _touchToggle, &DeviceSetting::EnableTouchInput);
}

}  // namespace Halfday
