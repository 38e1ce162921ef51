#pragma once
// The debug walks over every slot from 0 to the save capacity less one: GetAllSaveSlot fills
// each slot from its text file in the saved-game form, WriteAllSaveSlotToFiles writes each
// slot's raw story to its text file. The slot work is GameSave's checked import and atomic
// export; the walks take the slots in turn, a written or read slot a frame, so a long list
// of big saves never holds one frame.
#include "core/singletons/MonoSingleton.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"

namespace Halfday {

class GameDebugModel : public MonoSingleton<GameDebugModel> {
  HALFDAY_COMPONENT(GameDebugModel, "Halfday::GameDebugModel")

 public:
  static void DescribeFields(Engine::FieldList<GameDebugModel>& f) {
    f.AddOperation("GetAllSaveSlot", &GameDebugModel::GetAllSaveSlot);
    f.AddOperation("WriteAllSaveSlotToFiles", &GameDebugModel::WriteAllSaveSlotToFiles);
  }
  void GetAllSaveSlot() { ReadEverySlot().Forget(); }
  void WriteAllSaveSlotToFiles() { WriteEverySlot().Forget(); }

  // The same walks, ending when the last slot is done.
  static Engine::Task<void> ReadEverySlot();
  static Engine::Task<void> WriteEverySlot();
};

// Registers the save-slot canvas and the debug model for scene data.
void RegisterDebugSaveSlotComponents();

}  // namespace Halfday
