#pragma once
// The debug walks over every slot from 0 to the save capacity less one: GetAllSaveSlot fills
// each slot from its text file in the saved-game form, WriteAllSaveSlotToFiles writes each
// slot's raw story to its text file. Both are GameSave's checked import and atomic export.
#include "core/singletons/MonoSingleton.h"
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class GameDebugModel : public MonoSingleton<GameDebugModel> {
  HALFDAY_COMPONENT(GameDebugModel, "Halfday::GameDebugModel")

 public:
  static void DescribeFields(Engine::FieldList<GameDebugModel>& f) {
    f.AddOperation("GetAllSaveSlot", &GameDebugModel::GetAllSaveSlot);
    f.AddOperation("WriteAllSaveSlotToFiles", &GameDebugModel::WriteAllSaveSlotToFiles);
  }
  void GetAllSaveSlot();
  void WriteAllSaveSlotToFiles();
};

// Registers the save-slot canvas and the debug model for scene data.
void RegisterDebugSaveSlotComponents();

}  // namespace Halfday
