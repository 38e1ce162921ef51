#pragma once
// A warning that holds a save slot: its accept button loads that slot. Opened, filled and
// wired only from scene data.
#include "core/events/SaveSlotMappingData.h"
#include "core/ui/BaseUI.h"

namespace Halfday {

class UIWarningPopup : public BaseUI {
  HALFDAY_COMPONENT(UIWarningPopup, "Halfday::UIWarningPopup")

 public:
  static void DescribeFields(Engine::FieldList<UIWarningPopup>& f) {
    DescribeBaseFields(f);
    f.AddOperation("Accept", &UIWarningPopup::Accept);
    f.AddOperation("Close", &UIWarningPopup::Close);
  }

  void SetGameSlot(const SaveSlotMappingData& saveSlotMappingData);
  // Publishes the stored mapping on OnLoadGameSlot and returns the screen to its pool.
  void Accept();

 private:
  SaveSlotMappingData _saveSlotMappingData;
};

}  // namespace Halfday
