/*
 * Keeps a copy of a save slot mapping until Accept publishes it and closes the screen; without an
 * earlier SetGameSlot a default mapping goes out.
 */
#include "screens/popups/UIWarningPopup.h"

#include "core/events/GamePlayEvents.h"
#include "core/utils/Depug.h"

#include <string>

namespace Halfday {

void UIWarningPopup::SetGameSlot(const SaveSlotMappingData& saveSlotMappingData) {
  _saveSlotMappingData = saveSlotMappingData;
  Depug::LogColor("UIWarningPopup " + std::to_string(saveSlotMappingData.SaveSlot), LogColors::White);
}

void UIWarningPopup::Accept() {
  GamePlayEvents::OnLoadGameSlot().OnNext(_saveSlotMappingData);
  Close();
}

}  // namespace Halfday
