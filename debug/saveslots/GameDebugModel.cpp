#include "debug/saveslots/GameDebugModel.h"

#include "debug/saveslots/UISaveSlotController.h"
#include "story/state/GameSave.h"

namespace Halfday {

void GameDebugModel::GetAllSaveSlot() { GameSave::Instance()->GetAllFilesFormStreamingAssets(); }

void GameDebugModel::WriteAllSaveSlotToFiles() { GameSave::Instance()->SaveGameSlotToTextFile(); }

void RegisterDebugSaveSlotComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<UISaveSlotController>();
  registry.Register<GameDebugModel>();
}

}  // namespace Halfday
