#pragma once
// The story state in numbered save slots: slot N is the entry "Save<N>" (its own file, see
// SlotFiles) holding a saved game whose record "DialogueManager2D(Clone)" is the whole Lua
// store. The slot in use
// is mirrored in the gameplay record's SlotIndex, so it survives a restart.
//
// The dialogue system is looked up on every call; with none, loads do nothing and saves are
// refused, with a warning. Negative slots are refused with a log. A step that deletes slots
// and saves one again (a new game, new game plus) writes that slot once.
#include "core/singletons/MonoSingleton.h"
#include "engine/dialogue/LuaValue.h"
#include "engine/dialogue/SaveSystem.h"
#include "engine/dialogue/SlotStorer.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Subject.h"
#include "story/state/SlotFiles.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Halfday {

class GameplayData;

class GameSave : public MonoSingleton<GameSave> {
  HALFDAY_COMPONENT(GameSave, "Halfday::GameSave")

 public:
  static void DescribeFields(Engine::FieldList<GameSave>& f) {
    f.Add("_slotCapacity", &GameSave::_slotCapacity)
        .Add("_saveSlotList", &GameSave::_saveSlotList)
        .Add("_database", &GameSave::_database);
  }
  GameSave();
  ~GameSave() override;

  static Engine::Subject<Engine::Unit>& OnMovetoEndGame();

  // Slot choice and save.
  void SetSlotIndex(int slotIndex);
  void SetPersistentDataGameSlot(int slotIndex);
  void SetSlotAndSave(int slotIndex);
  bool Save();
  bool HasSlot(int slotIndex) const;
  void Load();
  void Reset();
  void ResetAllSlots();
  Engine::Task<void> SetNewGamePlus();
  // The main menu's new game: journey reset, the current slot's story dropped, slot 0 written
  // with a fresh story (from the database's initial values when no dialogue system runs).
  // False (logged, nothing changed) when no fresh story can be made.
  bool NewGame();
  void GetCurrentTimeLine();
  std::optional<std::string> GetNameTimeLine() const;
  void MoveToGameEnd() { OnMovetoEndGame().OnNext(); }
  void OnSaveSlotChanged(const Engine::LuaValue& value);

  // Debug export and import of slot texts ("SaveSlot/<N>.text" in the data folder).
  Engine::Task<void> WriteFileFormSlot(int slot);
  Engine::Task<void> SaveGameSlotListToTextFile();
  Engine::Task<void> LoadTextFileAndSaveToSlot(int slot);
  Engine::Task<void> SaveTextFileToGameSlot();
  // Saved-game import: the file holds a whole saved game's text; checked whole before it is stored.
  Engine::Task<void> GetSaveFormStreamingAssets(int slot);

  // Debug walks over slots 0 to the capacity less one, each slot's work started without
  // waiting: the raw export of every slot that holds a save, the saved-game import of every
  // slot file present.
  void SaveGameSlotToTextFile();
  void GetAllFilesFormStreamingAssets();
  Engine::Task<void> SaveCurrentGameSlotToTextFile() { return WriteFileFormSlot(_currentSlotIndex); }

  // Inspection: the current slot's saved game, also taken by every Load (none when the slot
  // holds no readable save).
  const std::optional<Engine::SavedGame>& GetSaveGameData();
  std::optional<Engine::SavedGame> GetSaveGameDataFromSlot(int slotIndex) const { return _storer.Retrieve(slotIndex); }
  // Loads every slot that holds a save in turn; the last one stays current.
  void GetAllSlotData();
  // Saves the current slot when it holds no save yet.
  void CheckSlotAndSaveData();
  bool IsContinueScene() const;

  // Slot-entry upkeep for development builds: every listed slot's entry deleted, or copied
  // from "Save<N>" to "SaveDev<N>" unless that one exists. Keys are letters and digits only.
  void ClearPlayerPrefsKey();
  void MigratePlayerSaveIfNeeded();
  void MigratePlayerSave(const std::string& oldKey, const std::string& newKey);

  // Authoring: the slot list from the two CSV texts, each slot once.
  void ConvertSaveSlotDataToList(std::string_view saveSlotText, std::string_view checkpointText);

  // The editor's slot list, for code that builds the component without scene data.
  void SetSaveSlotList(std::vector<std::string> slots) { _saveSlotList = std::move(slots); }
  void SetSlotCapacity(int capacity) { _slotCapacity = capacity; }
  int SlotCapacity() const { return _slotCapacity; }
  int CurrentSlotIndex() const { return _currentSlotIndex; }
  const std::string& CurrentTimeline() const { return _currentTimeline; }
  void SetCurrentTimeline(std::string timeline) { _currentTimeline = std::move(timeline); }
  Engine::SaveSystem& Saves() { return _saveSystem; }
  Engine::PreferencesStorer& Storer() { return _storer; }
  static std::filesystem::path SlotTextFile(int slot);

  std::string dataKey = "DialogueManager2D(Clone)";
  bool IsWatched = false;
  int StartSlot = 110010;

 protected:
  void Init() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct OneWrite {
    explicit OneWrite(SlotFiles& slots) : _slots(slots) { _slots.Hold(); }
    ~OneWrite() { _slots.Release(); }
    SlotFiles& _slots;
  };

  Engine::Ref<GameplayData> Record() const;
  void GetSaveFromPersistentData();
  void OnDialogueInit();
  // Each entry of the slot list as a number; a bad one is skipped with a warning.
  std::vector<int> ListedSlots(const char* walk) const;
  std::optional<std::string> FreshStoryText() const;

  SlotFiles _slots;
  Engine::PreferencesStorer _storer{_slots, "Save"};
  Engine::SaveSystem _saveSystem;
  std::string _playerKey = "Save";
  std::string _devKey = "SaveDev";
  std::string _database = "dialogue/story.json";
  int _currentSlotIndex = 0;
  std::string _currentTimeline = "Duskward";
  int _slotCapacity = 0;
  std::vector<std::string> _saveSlotList;
  std::optional<Engine::SavedGame> _saveGameData;
  int _initHandler = 0;
  std::vector<int> _systemEvents;
};

}  // namespace Halfday
