#pragma once
// The game-mode screen: its gyroscope and touch toggles start from the device setting's
// switches and write each change back to them (checked every frame, the current state first),
// so the look-around, which reads the switches as its inputs arrive, follows at once.
#include "core/ui/BaseUI.h"
#include "engine/ui/Toggle.h"

namespace Halfday {

class UIGameModeController : public BaseUI {
  HALFDAY_COMPONENT(UIGameModeController, "Halfday::UIGameModeController")

 public:
  static void DescribeFields(Engine::FieldList<UIGameModeController>& f) {
    DescribeBaseFields(f);
    f.Add("_gyroToggle", &UIGameModeController::_gyroToggle);
    f.Add("_touchToggle", &UIGameModeController::_touchToggle);
  }

  void SetToggles(Engine::Ref<Engine::Toggle> gyroscope, Engine::Ref<Engine::Toggle> touch) {
    _gyroToggle = std::move(gyroscope);
    _touchToggle = std::move(touch);
  }

 protected:
  void FirstFrame() override;

 private:
  Engine::Ref<Engine::Toggle> _gyroToggle;
  Engine::Ref<Engine::Toggle> _touchToggle;
};

}  // namespace Halfday
