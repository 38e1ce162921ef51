/*
 * Drives the two slot walks and the watched list from buttons, and shows each walk's progress in
 * its own text. A press writes the waiting word and starts the walk without holding its task. The
 * finished word comes back through a global event subscribed to in FirstFrame, so a walk started
 * elsewhere that publishes the same event changes the text too.
 */
#include "debug/saveslots/UISaveSlotController.h"

#include "core/events/GamePlayEvents.h"
#include "core/persistence/PersistentDataCenter.h"
#include "engine/kernel/Log.h"
#include "story/state/GameSave.h"
#include "story/state/GameplayRecords.h"

namespace Halfday {

using Engine::Alive;

namespace {
constexpr const char* kProcessing = "Processing...";
constexpr const char* kCompleted = "Completed";

// A text that is unbound or already destroyed is passed over, so the walks also work without their
// labels.
void ShowText(const Engine::Ref<Engine::Text>& text, const char* value) {
  if (Alive(text)) text->SetText(value);
}
}  // namespace

void UISaveSlotController::DescribeFields(Engine::FieldList<UISaveSlotController>& f) {
  DescribeBaseFields(f);
  f.Add("_toFileTxt", &UISaveSlotController::_toFileTxt).Add("_toSaveSlotTxt", &UISaveSlotController::_toSaveSlotTxt);
  f.AddOperation("SaveToFile", &UISaveSlotController::SaveToFile);
  f.AddOperation("SetToSlot", &UISaveSlotController::SetToSlot);
  f.AddOperation("GetAllVideos", &UISaveSlotController::GetAllVideos);
}

void UISaveSlotController::FirstFrame() {
  BaseUI::FirstFrame();
  // Both handlers capture a bare this; OnDestroy clears the list that holds them, so they must
  // stay in _disposables.
  _disposables.Add(GamePlayEvents::OnSaveGameSlotToTextFileCompleted().Subscribe(
      [this](Engine::Unit) { ShowText(_toFileTxt, kCompleted); }));
  _disposables.Add(GamePlayEvents::OnSetTextFileToGameSlotCompleted().Subscribe(
      [this](Engine::Unit) { ShowText(_toSaveSlotTxt, kCompleted); }));
}

void UISaveSlotController::SaveToFile() {
  // Written before the walk starts, so a walk that completes at once is not left showing the
  // waiting word.
  ShowText(_toFileTxt, kProcessing);
  GameSave::Instance()->SaveGameSlotListToTextFile().Forget();
}

void UISaveSlotController::SetToSlot() {
  ShowText(_toSaveSlotTxt, kProcessing);
  GameSave::Instance()->SaveTextFileToGameSlot().Forget();
}

void UISaveSlotController::GetAllVideos() {
  auto center = PersistentDataCenter::Instance();
  // A missing data center gives null here and so ends in the same error as a missing list.
  auto watched = center ? center->VideoPermanantWatchedData() : nullptr;
  if (!Alive(watched)) {
    Engine::Log::Error("UISaveSlotController: no permanent watched list; no clip marked");
    return;
  }
  watched->AddAllTimelineToWatchList();
}

}  // namespace Halfday
