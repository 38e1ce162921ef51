/*
 * Applies the popup's language before it starts the gameplay reload, so the switch is already
 * requested when the reload begins.
 */
#include "screens/popups/ChangeLanguagePopup.h"

#include "core/game/GameManager.h"
#include "core/preload/SceneSwitchManager.h"

namespace Halfday {

void ChangeLanguagePopup::ChangeLanguage() {
  GameManager::Instance()->SwitchLanguage(LanguageEnum);
  SceneSwitchManager::Instance()->ReloadGamePlay().Forget();
  Dispose();
}

}  // namespace Halfday
