#include "screens/settings/UIInGameSettings.h"

#include "core/game/GameManager.h"

namespace Halfday {

void UIInGameSettings::FirstFrame() {
  BaseUI::FirstFrame();
  SceneEnum scene = GameManager::Instance()->CurrentScene;
  if (_openSettingButton)
    _openSettingButton->Owner().SetActive(scene != SceneEnum::Starter && scene != SceneEnum::MainMenu);
}

// The panel beside it disposes the overlay too; the second call finds it gone.
void UIInGameSettings::Dispose() {
  if (_disposed) return;
  _disposed = true;
  BaseUI::Dispose();
}

}  // namespace Halfday
