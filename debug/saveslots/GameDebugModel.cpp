/*
 * Reads or writes every save slot in turn, from 0 to the capacity less one; each slot's task is
 * awaited before the next begins.
 */
#include "debug/saveslots/GameDebugModel.h"

#include "debug/saveslots/UISaveSlotController.h"
#include "story/state/GameSave.h"

namespace Halfday {

// The save component is looked up for each slot: the walk spans frames.
Engine::Task<void> GameDebugModel::ReadEverySlot() {
  for (int slot = 0; slot < GameSave::Instance()->SlotCapacity(); ++slot) {
    auto read = GameSave::Instance()->GetSaveFormStreamingAssets(slot);
    co_await read;
  }
}

Engine::Task<void> GameDebugModel::WriteEverySlot() {
  // As in the reading walk, the instance and its capacity are asked for afresh on each pass.
  for (int slot = 0; slot < GameSave::Instance()->SlotCapacity(); ++slot) {
    auto write = GameSave::Instance()->WriteFileFormSlot(slot);
    co_await write;
  }
}

void RegisterDebugSaveSlotComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<UISaveSlotController>();
  registry.Register<GameDebugModel>();
}

}  // namespace Halfday
