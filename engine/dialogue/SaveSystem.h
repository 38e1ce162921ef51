#pragma once
// The slot save system: one record per saved game, keyed by the dialogue system's object
// name, holding the store's save data. Loading never changes the scene.
#include "engine/dialogue/DialogueEvent.h"
#include "engine/dialogue/SlotStorer.h"

#include <functional>
#include <string>

namespace Engine {

class DialogueSystem;

class SaveSystem {
 public:
  // The dialogue system is looked up on each call: it may be destroyed and made again.
  SaveSystem(std::function<DialogueSystem*()> dialogue, PreferencesStorer& storer);

  PreferencesStorer& Storer() { return _storer; }
  const std::string& RecordKey() const { return _recordKey; }
  void SetRecordKey(std::string key) { _recordKey = std::move(key); }
  // The scene named in saved games; empty (the default): the active scene's name.
  void SetSceneName(std::string name) { _sceneName = std::move(name); }
  // Kept for callers that switch it; scenes are never saved or loaded here.
  void SetSaveCurrentScene(bool save) { _saveCurrentScene = save; }
  bool SaveCurrentScene() const { return _saveCurrentScene; }

  bool SaveToSlot(int slot);
  // False (logged) when the slot is empty or does not parse, or the record is missing or
  // refused; the store and the slot are then as they were.
  bool LoadFromSlot(int slot);
  bool HasSavedGameInSlot(int slot) const { return _storer.Has(slot); }
  void DeleteSavedGameInSlot(int slot) { _storer.Delete(slot); }
  // Stops the conversations and puts the store back to the database's initial values.
  void ResetGameState();

  // The text of the saved game last saved or loaded, for logs.
  const std::string& CurrentSavedGameText() const { return _currentText; }

  DialogueEvent<> SaveStarted{"save started"};
  DialogueEvent<> SaveEnded{"save ended"};
  DialogueEvent<> LoadStarted{"load started"};
  DialogueEvent<> LoadEnded{"load ended"};

 private:
  std::function<DialogueSystem*()> _dialogue;
  PreferencesStorer& _storer;
  std::string _recordKey = "DialogueManager2D(Clone)";
  std::string _sceneName;
  bool _saveCurrentScene = true;
  std::string _currentText;
};

}  // namespace Engine
