#pragma once
// The in-play overlay that carries the settings panel on its own canvas: its open-settings
// button is shown only in scenes other than the start-up scene and the main menu.
#include "core/ui/BaseUI.h"
#include "engine/ui/Button.h"

namespace Halfday {

class UIInGameSettings : public BaseUI {
  HALFDAY_COMPONENT(UIInGameSettings, "Halfday::UIInGameSettings")

 public:
  static void DescribeFields(Engine::FieldList<UIInGameSettings>& f) {
    DescribeBaseFields(f);
    f.Add("_openSettingButton", &UIInGameSettings::_openSettingButton);
  }

  Engine::Ref<Engine::Button> _openSettingButton;

  void Dispose() override;

 protected:
  void FirstFrame() override;

 private:
  bool _disposed = false;
};

}  // namespace Halfday
