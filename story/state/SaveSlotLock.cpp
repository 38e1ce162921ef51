/*
 * Cuts the stored journey and slot history back to a save slot when it is loaded, and can lock a
 * character's later slots. GetCharacterSlots finds the character that owns a slot; UpdateGameSlot
 * uses the answer to set locks, while the load handler only logs it.
 */
#include "story/state/SaveSlotLock.h"

#include "core/events/GamePlayEvents.h"
#include "core/persistence/PersistentDataCenter.h"
#include "engine/kernel/Log.h"
#include "story/state/GameplayRecords.h"

#include <algorithm>

namespace Halfday {

void SaveSlotLock::FirstFrame() {
  GamePlayEvents::OnLoadGameSlot().Subscribe([this](const SaveSlotMappingData& d) { OnLoadGameSlot(d); }).AddTo(*this);
}

void SaveSlotLock::UpdateTimelineJourney(const SaveSlotMappingData& data) {
  Engine::Log::Info("UpdateTimelineJourney {}", data.ClipName);
  auto center = PersistentDataCenter::Instance();
  auto record = center ? center->GameplayData() : nullptr;
  if (!record) {
    Engine::Log::Warning("SaveSlotLock: no gameplay record; the journey is not cut");
    return;
  }
  record->RemoveCharacterTimeline(data.ClipName);
  // Both cuts keep the loaded entry and drop what follows; an entry not found leaves its list
  // unchanged.
  record->RemoveTimelineSaveSlot(data.SaveSlot);
}

std::pair<std::string, std::vector<int>> SaveSlotLock::GetCharacterSlots(int gameSlot) const {
  for (const auto& entry : _characterSlots)
    if (std::find(entry.second.begin(), entry.second.end(), gameSlot) != entry.second.end()) return entry;
  // An empty name is the callers' sign that no character has the slot.
  return {};
}

void SaveSlotLock::UpdateGameSlot(int gameSlot) {
  auto [name, slots] = GetCharacterSlots(gameSlot);
  if (name.empty()) {
    Engine::Log::Info("Not found {}", gameSlot);
    return;
  }
  auto index = std::find(slots.begin(), slots.end(), gameSlot) - slots.begin();
  Engine::Log::Info("Index {}", index);
  for (auto& [character, locks] : _characterLocked) {
    if (character != name) continue;
    // Loading index 1 of four locks 2 and 3. Locks are only set here, so earlier ones keep their
    // state.
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < locks.size(); ++i) locks[i] = true;
  }
}

void SaveSlotLock::OnLoadGameSlot(const SaveSlotMappingData& data) {
  Engine::Log::Info("SaveSlotLock");
  UpdateTimelineJourney(data);
  auto [name, slots] = GetCharacterSlots(data.SaveSlot);
  if (name.empty()) {
    Engine::Log::Info("Not found ");
    return;
  }
  Engine::Log::Info("Key {}", name);
  Engine::Log::Info("Index {}", std::find(slots.begin(), slots.end(), data.SaveSlot) - slots.begin());
}

}  // namespace Halfday
