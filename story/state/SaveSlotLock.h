#pragma once
// When play continues from an earlier slot (OnLoadGameSlot), cuts the journey back after the
// clip and the slot history after the slot, so later clips count as not yet played.
#include "core/events/SaveSlotMappingData.h"
#include "core/singletons/MonoSingleton.h"
#include "engine/kernel/ComponentRegistry.h"

#include <string>
#include <utility>
#include <vector>

namespace Halfday {

class SaveSlotLock : public MonoSingleton<SaveSlotLock> {
  HALFDAY_COMPONENT(SaveSlotLock, "Halfday::SaveSlotLock")

 public:
  static void DescribeFields(Engine::FieldList<SaveSlotLock>& f) {
    f.Add("_characterSlots", &SaveSlotLock::_characterSlots).Add("_characterLocked", &SaveSlotLock::_characterLocked);
  }

  void UpdateTimelineJourney(const SaveSlotMappingData& data);
  // The first character (in table order) whose list holds the slot; an empty entry if none.
  std::pair<std::string, std::vector<int>> GetCharacterSlots(int gameSlot) const;
  // Locks every slot of the slot's character after it; logs and does nothing for an unknown slot.
  void UpdateGameSlot(int gameSlot);

  std::vector<std::pair<std::string, std::vector<int>>> _characterSlots;
  std::vector<std::pair<std::string, std::vector<bool>>> _characterLocked;

 protected:
  void FirstFrame() override;

 private:
  void OnLoadGameSlot(const SaveSlotMappingData& data);
};

}  // namespace Halfday
