/*
 * Moves the dialogue system's save data to and from numbered slots. Saving wraps the data in a
 * one-record SavedGame, turns it into text and hands that to the storer; loading retrieves the
 * game, finds the record by key and applies its data. Each operation looks up the dialogue system
 * first and stops at the first failure.
 */
#include "engine/dialogue/SaveSystem.h"

#include "engine/dialogue/DialogueSystem.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

namespace Engine {

SaveSystem::SaveSystem(std::function<DialogueSystem*()> dialogue, PreferencesStorer& storer)
    : _dialogue(std::move(dialogue)), _storer(storer) {}

bool SaveSystem::SaveToSlot(int slot) {
  DialogueSystem* dialogue = _dialogue ? _dialogue() : nullptr;
  if (!dialogue) {
    Log::Error("Save slots: no dialogue system; slot {} not saved", slot);
    return false;
  }
  if (slot < 0) {
    Log::Error("Save slots: save refused for negative slot {}", slot);
    return false;
  }
  // Raised after the refusals above, but a failed write below returns without SaveEnded, so
  // listeners cannot rely on the pair.
  SaveStarted.Invoke();
  SavedGame game;
  // An explicitly set name wins, then the active scene if a Runtime exists, otherwise the name is
  // empty.
  game.SceneName = !_sceneName.empty()          ? _sceneName
                   : Runtime::HasCurrent() ? Runtime::Current().Scenes().ActiveScene().Name()
                                           : std::string();
  game.List.push_back({_recordKey, -1, dialogue->GetSaveData()});
  std::string text = SavedGameSerializer::ToText(game);
  if (!_storer.StoreText(slot, text)) {
    Log::Error("Save slots: slot {} could not be written", slot);
    return false;
  }
  // Replaced only after the slot is written, so a failed save keeps the previous text.
  _currentText = std::move(text);
  SaveEnded.Invoke();
  return true;
}

bool SaveSystem::LoadFromSlot(int slot) {
  DialogueSystem* dialogue = _dialogue ? _dialogue() : nullptr;
  if (!dialogue) {
    Log::Error("Save slots: no dialogue system; slot {} not loaded", slot);
    return false;
  }
  LoadStarted.Invoke();
  if (!_storer.Has(slot)) {
    Log::Warning("Save slots: slot {} holds no saved game; nothing loaded", slot);
    return false;
  }
  auto game = _storer.Retrieve(slot);
  if (!game) return false;
  // The key must match the one used when saving; changing the record key in between makes older
  // slots fail here.
  const auto* record = game->Find(_recordKey);
  if (!record) {
    Log::Error("Save slots: slot {} has no record \"{}\"; nothing loaded", slot, _recordKey);
    return false;
  }
  if (!dialogue->ApplySaveData(record->Data)) {
    Log::Error("Save slots: slot {} was refused; left untouched", slot);
    return false;
  }
  // Built again from the parsed game, so it can differ from the slot's own text, for instance in
  // spacing.
  _currentText = SavedGameSerializer::ToText(*game);
  LoadEnded.Invoke();
  return true;
}

void SaveSystem::ResetGameState() {
  DialogueSystem* dialogue = _dialogue ? _dialogue() : nullptr;
  if (!dialogue) {
    Log::Error("Save slots: no dialogue system to reset");
    return;
  }
  dialogue->StopAllConversations();
  dialogue->ResetToInitialValues();
}

}  // namespace Engine
