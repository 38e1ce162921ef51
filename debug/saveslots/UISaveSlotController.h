#pragma once
// The save-slot debug canvas (pooled as "UISaveDebug"): every listed slot exported to its text
// file or filled from it, and every story clip marked as permanently watched. The slot work is
// GameSave's: imports are checked whole before anything is stored (a refused file keeps its
// slot, with an error naming the file and the slot) and exports go through the atomic writer.
// Each text shows "Processing..." until its walk reports completion.
#include "core/ui/BaseUI.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/Text.h"

namespace Halfday {

class UISaveSlotController : public BaseUI {
  HALFDAY_COMPONENT(UISaveSlotController, "Halfday::UISaveSlotController")

 public:
  static void DescribeFields(Engine::FieldList<UISaveSlotController>& f);

  void SaveToFile();
  void SetToSlot();
  void GetAllVideos();

  Engine::Ref<Engine::Text> _toFileTxt;
  Engine::Ref<Engine::Text> _toSaveSlotTxt;

 protected:
  void FirstFrame() override;
  void OnDestroy() override { _disposables.Clear(); }

 private:
  Engine::DisposableList _disposables;
};

}  // namespace Halfday
