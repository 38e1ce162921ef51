/*
 * Moves the Lua story store between the running dialogue system and numbered slots. Init takes the
 * slot index from the gameplay record; after that a write to the story variable SaveSlot reaches
 * OnSaveSlotChanged, which updates the record, tells listeners and saves. Save, Load and Reset all
 * act on _currentSlotIndex, so callers set it first. Steps that delete and rewrite slots hold
 * _slots through OneWrite. The debug import bypasses the save system and stores through _storer,
 * so the running story changes only at the next Load.
 */
#include "story/state/GameSave.h"

#include "core/events/GamePlayEvents.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/qor/QorUtils.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/dialogue/StoreSaveData.h"
#include "engine/files/FileSystem.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "story/state/GameDelegate.h"
#include "story/state/GameplayRecords.h"
#include "story/state/StoryStore.h"

#include <charconv>

namespace Halfday {

namespace {
constexpr const char* kWatchOwner = "GameSave";

// The whole text must be one int: "12" gives 12, while "12a", " 7", "+7" and a number too large
// for int give nothing. "-3" does parse, so the caller has to turn negatives away.
std::optional<int> ParseSlot(const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
}  // namespace

// --- set-up

GameSave::GameSave() : _saveSystem([] { return Engine::DialogueManager::Instance(); }, _storer) {
  // The export and import code finds the story record by dataKey, so the save system must write
  // under the same key. Changing dataKey later does not pass through to _saveSystem.
  _saveSystem.SetRecordKey(dataKey);
  _saveSystem.SetSceneName("Gameplay2D");
}

// The handler captures this, so it must not outlive the object. OnDisable zeroes the id, which
// leaves work here only when the object goes without being disabled.
GameSave::~GameSave() {
  if (_initHandler) GameDelegate::RemoveOnDialogueInit(_initHandler);
}

Engine::Subject<Engine::Unit>& GameSave::OnMovetoEndGame() {
  static Engine::Subject<Engine::Unit> subject("GameSave.OnMovetoEndGame");
  return subject;
}

// With no gameplay record the slot index keeps its initial 0, and with no dialogue system or an
// empty Clip the timeline keeps its initial name.
void GameSave::Init() {
  MonoSingleton<GameSave>::Init();
  _storer.SetKeyBase(_playerKey);
  GetSaveFromPersistentData();
  GetCurrentTimeLine();
  Engine::Log::Info("GameSave Init {}", _currentTimeline);
  _saveSystem.SetSaveCurrentScene(false);
}

// The three ids are stored in the order SaveEnded, LoadEnded, LoadStarted, and OnDisable removes
// them by position. Adding or reordering a subscription means changing both methods.
void GameSave::OnEnable() {
  _systemEvents = {
      _saveSystem.SaveEnded.Add([] { Engine::Log::Info("OnSaveEnded."); }),
      _saveSystem.LoadEnded.Add([] { Engine::Log::Info("OnLoadEnded "); }),
      _saveSystem.LoadStarted.Add([this] {
        Engine::Log::Info("OnloadStarted ");
        GetCurrentTimeLine();
      }),
  };
  // The id doubles as a flag: a second enable without a disable between them does not register the
  // handler twice.
  if (!_initHandler) _initHandler = GameDelegate::AddOnDialogueInit([this] { OnDialogueInit(); });
}

void GameSave::OnDisable() {
  if (_systemEvents.size() == 3) {
    _saveSystem.SaveEnded.Remove(_systemEvents[0]);
    _saveSystem.LoadEnded.Remove(_systemEvents[1]);
    _saveSystem.LoadStarted.Remove(_systemEvents[2]);
  }
  _systemEvents.clear();
  GameDelegate::RemoveOnDialogueInit(_initHandler);
  _initHandler = 0;
  if (auto* system = Engine::DialogueManager::Instance()) system->Watchers().RemoveAll();
}

// The watcher belongs to one dialogue system, so it is set up at each init notice and not once in
// Init. It is the link from the story to the slots: when the script sets SaveSlot,
// OnSaveSlotChanged runs.
void GameSave::OnDialogueInit() {
  Engine::Log::Info("GameSave OnDialogueInit");
  GetCurrentTimeLine();
  auto* system = Engine::DialogueManager::Instance();
  if (!system) return;
  system->Watchers().Remove("Variable['SaveSlot']", kWatchOwner);  // a repeated notice adds it once
  system->Watchers().Add("Variable['SaveSlot']", [this](const Engine::LuaValue& v) { OnSaveSlotChanged(v); },
                         kWatchOwner);
}

// Null when there is no data center, so each caller tests the result before using it.
Engine::Ref<GameplayData> GameSave::Record() const {
  auto center = PersistentDataCenter::Instance();
  return center ? center->GameplayData() : nullptr;
}

void GameSave::GetSaveFromPersistentData() {
  if (auto record = Record()) SetSlotIndex(record->Data->SlotIndex);
}

// --- slots

void GameSave::SetSlotIndex(int slotIndex) {
  // Negatives are accepted here, since ResetAllSlots leaves -1 in the record and Init brings it
  // back. Save and Load are where such an index is refused.
  Engine::Log::Info("SetSlotindex {}", slotIndex);
  _currentSlotIndex = slotIndex;
}

// Chooses a slot without saving, and marks its game as not completed. SetSlotAndSave leaves that
// flag alone and writes the slot at once.
void GameSave::SetPersistentDataGameSlot(int slotIndex) {
  if (auto record = Record()) {
    record->Data->CurrentGameCompleted = false;
    record->Data->SlotIndex = slotIndex;
  }
  SetSlotIndex(slotIndex);
}

void GameSave::SetSlotAndSave(int slotIndex) {
  // Checked before the record is touched, so a refused slot leaves both the record and the current
  // index as they were.
  if (slotIndex < 0) {
    Engine::Log::Error("GameSave: slot {} refused; nothing saved", slotIndex);
    return;
  }
  if (auto record = Record()) record->Data->SlotIndex = slotIndex;
  _currentSlotIndex = slotIndex;
  Save();
}

bool GameSave::Save() {
  Engine::Log::Info("SAVE currenSlotIndex {}", _currentSlotIndex);
  if (_currentSlotIndex < 0) {
    Engine::Log::Error("GameSave: no slot in use ({}); nothing saved", _currentSlotIndex);
    return false;
  }
  if (!Engine::DialogueManager::HasInstance()) {
    Engine::Log::Warning("GameSave: no dialogue system; slot {} not saved", _currentSlotIndex);
    return false;
  }
  // Must be read before the save, which would make the slot exist. The first successful save to a
  // slot leaves IsWatched false, and the next one makes it true.
  IsWatched = HasSlot(_currentSlotIndex);
  return _saveSystem.SaveToSlot(_currentSlotIndex);
}

bool GameSave::HasSlot(int slotIndex) const { return slotIndex >= 0 && _saveSystem.HasSavedGameInSlot(slotIndex); }

// The two refusals end differently. A negative slot loads nothing but still goes on to
// OnGameLoadStarted, while a missing dialogue system returns at once and listeners hear nothing.
void GameSave::Load() {
  if (_currentSlotIndex < 0) {
    Engine::Log::Error("GameSave: no slot in use ({}); nothing loaded", _currentSlotIndex);
  } else if (!Engine::DialogueManager::HasInstance()) {
    Engine::Log::Warning("GameSave: no dialogue system; slot {} not loaded", _currentSlotIndex);
    return;
  } else {
    _saveSystem.LoadFromSlot(_currentSlotIndex);
  }
  Engine::Log::Info("currentsavegamedata {} slot index {}", _saveSystem.CurrentSavedGameText(), _currentSlotIndex);
  GetSaveGameData();
  Engine::Log::Info("{}", std::string(66, '-'));
  auto* system = Engine::DialogueManager::Instance();
  if (auto record = Record(); record && system) {
    // Written after the load because the slot brings its own Lua variables. The record's flag thus
    // replaces whatever value the slot was saved with.
    system->SetVariable("HasNewGamePlus", record->Data->HasNewGamePlus);
    Engine::Log::Info("hasNewGamePlus {}", system->GetVariable("HasNewGamePlus").AsBool());
  }
  GamePlayEvents::OnGameLoadStarted().OnNext();
}

// Clears the running story as well as the stored slot. When the current slot holds no save it
// returns first, and the running story stays as it is.
void GameSave::Reset() {
  Engine::Log::Info("Reset CurrentSlotIndex {}", _currentSlotIndex);
  if (!HasSlot(_currentSlotIndex)) {
    Engine::Log::Info("not have save on slot {} ", _currentSlotIndex);
    return;
  }
  _saveSystem.ResetGameState();
  _saveSystem.DeleteSavedGameInSlot(_currentSlotIndex);
  Engine::Log::Info("Reset game slot {} {}", _currentSlotIndex, HasSlot(_currentSlotIndex));
}

// Keeps the list's order and does not drop repeats: "0", "", "x", "12" gives 0 and 12. The walk
// text only names the caller in the warning.
std::vector<int> GameSave::ListedSlots(const char* walk) const {
  std::vector<int> slots;
  for (const auto& entry : _saveSlotList) {
    if (entry.empty()) {
      Engine::Log::Info("slot is empty");
      continue;
    }
    auto slot = ParseSlot(entry);
    if (!slot || *slot < 0) {
      Engine::Log::Warning("GameSave {}: slot list entry \"{}\" is not a slot number; skipped", walk, entry);
      continue;
    }
    slots.push_back(*slot);
  }
  return slots;
}

void GameSave::ResetAllSlots() {
  // Done ahead of the loop so the running story is reset even when none of the listed slots holds
  // a save.
  if (Engine::DialogueManager::HasInstance()) _saveSystem.ResetGameState();
  {
    // The braces set how long writes are held: the constructor calls Hold, and the destructor
    // calls Release once the loop is over.
    OneWrite batch(_slots);
    for (int slot : ListedSlots("ResetAllSlots")) {
      if (!HasSlot(slot)) continue;
      if (Engine::DialogueManager::HasInstance()) _saveSystem.ResetGameState();
      _saveSystem.DeleteSavedGameInSlot(slot);
      Engine::Log::Info("Reset game slot {} {}", slot, HasSlot(slot));
    }
  }
  // -1 stands for no slot in use. Once a later Init reads it, Save and Load refuse until a slot is
  // chosen.
  if (auto record = Record()) record->Data->SlotIndex = -1;
}

// Builds a temporary dialogue system from the database and takes its save text. The running system
// and the slots are not touched, so a failure here costs nothing.
std::optional<std::string> GameSave::FreshStoryText() const {
  std::string reason;
  // The path comes from a component field, so it is accepted only if it resolves inside the assets
  // folder.
  auto path = Engine::Files::ResolveInside(Engine::Runtime::Current().App().AssetsPath(), _database, &reason);
  if (!path) {
    Engine::Log::Error("GameSave: database path \"{}\" refused: {}", _database, reason);
    return std::nullopt;
  }
  auto database = Engine::DialogueDatabase::LoadFile(*path, &reason);
  if (!database) {
    Engine::Log::Error("GameSave: no fresh story: {}", reason);
    return std::nullopt;
  }
  Engine::DialogueSystem fresh(std::move(*database));
  return fresh.GetSaveData();
}

bool GameSave::NewGame() {
  auto record = Record();
  if (Engine::DialogueManager::HasInstance()) {
    if (record) record->ResetTimeline();
    {
      OneWrite batch(_slots);
      // Reset works on the slot in use, and the save then goes to slot 0. Started from slot 5,
      // slot 5 is deleted and slot 0 is written.
      Reset();
      SetSlotAndSave(0);
    }
    GetCurrentTimeLine();
    return true;
  }
  // The menu runs no dialogue system: slot 0 gets the database's initial story.
  auto text = FreshStoryText();
  // The text is made before the timeline is reset or a slot deleted, so a missing or bad database
  // leaves the player's saves in place.
  if (!text) {
    Engine::Log::Error("GameSave: new game refused; the saved slots are kept");
    return false;
  }
  if (record) record->ResetTimeline();
  {
    OneWrite batch(_slots);
    // Slot 0 needs no delete because the Store below replaces it.
    if (HasSlot(_currentSlotIndex) && _currentSlotIndex != 0) _saveSystem.DeleteSavedGameInSlot(_currentSlotIndex);
    Engine::SavedGame game;
    game.SceneName = "Gameplay2D";
    // Stored under dataKey, where the save system's own saves keep the story, so an ordinary Load
    // can read it.
    game.List.push_back({dataKey, -1, std::move(*text)});
    _storer.Store(0, game);
  }
  _currentSlotIndex = 0;
  return true;
}

// Starts slot 0 afresh while carrying a few values over from the finished story. They are read
// first, since Reset can wipe them from the store, and are written back before Save.
Engine::Task<void> GameSave::SetNewGamePlus() {
  Engine::Log::Info("ResetDataNewGamePlus");
  auto* system = Engine::DialogueManager::Instance();
  if (!system) {
    Engine::Log::Error("GameSave: no dialogue system; the new-game-plus slot is not written");
    co_return;
  }
  bool isNewGamePlus = system->GetVariable("IsNewGamePlus").AsBool();
  std::string actor = system->GetVariable("CurrentActor").AsText();
  // Carried with their own types: an authored text or number stays one.
  Engine::LuaValue daskaIsUnlocked = system->GetActorField("Daska", "IsUnlocked");
  Engine::LuaValue mirevaEnding = system->GetActorField("Mireva", "Ending");
  Engine::LuaValue brain = system->GetItemField("Brain", "Amount");
  Engine::LuaValue sense = system->GetItemField("Sense", "Amount");
  auto record = Record();
  if (record) record->Data->CurrentGameCompleted = true;
  if (isNewGamePlus) {
    if (record) record->SetNewGamePlus();
    system->SetVariable("HasNewGamePlus", true);
  }
  // Reset and Save take no slot argument, so the index is pointed at 0 for the moment. A player in
  // slot 4 gets slot 0 rewritten, keeps the file of slot 4 and is back on index 4 afterwards.
  int remembered = _currentSlotIndex;
  SetSlotIndex(0);
  {
    OneWrite batch(_slots);
    Reset();
    // Needed even when it was set above, because Reset may have cleared the variables since then.
    system->SetVariable("HasNewGamePlus", true);
    system->SetActorField("Daska", "IsUnlocked", daskaIsUnlocked);
    system->SetItemField("Brain", "Amount", brain);
    system->SetItemField("Sense", "Amount", sense);
    system->SetActorField("Mireva", "Ending", mirevaEnding);
    Save();
  }
  SetSlotIndex(remembered);
  Engine::Log::Info("game end result ------> isNewGamePlus {} currentCharacter {} mirevaIsGameEnd {} daskaIsUnlocked {} brain {} sense {} ",
                    isNewGamePlus, actor, mirevaEnding.Describe(), daskaIsUnlocked.Describe(), brain.Describe(),
                    sense.Describe());
  auto frame = Engine::NextFrame();
  co_await frame;
}

// An empty Clip or a missing dialogue system keeps the last known timeline. GetNameTimeLine
// returns nothing in those cases, so it suits callers that must tell them apart.
void GameSave::GetCurrentTimeLine() {
  auto* system = Engine::DialogueManager::Instance();
  if (!system) return;
  std::string clip = system->GetVariable("Clip").AsText();
  Engine::Log::Info("GetcurrentTimeline {}", clip);
  if (!clip.empty()) _currentTimeline = clip;
}

std::optional<std::string> GameSave::GetNameTimeLine() const {
  auto* system = Engine::DialogueManager::Instance();
  std::string clip = system ? system->GetVariable("Clip").AsText() : std::string();
  if (clip.empty()) return std::nullopt;
  return clip;
}

void GameSave::OnSaveSlotChanged(const Engine::LuaValue& value) {
  int slot = value.AsInt();
  Engine::Log::Info("OnSaveSlotChanged {}", slot);
  if (slot < 0) {
    Engine::Log::Error("GameSave: SaveSlot {} refused; nothing saved", slot);
    return;
  }
  if (auto record = Record()) record->Data->SlotIndex = slot;
  // Listeners run before the index is read back from the record, so one that changes SlotIndex
  // here decides which slot is saved.
  GamePlayEvents::OnSaveSlotChanged().OnNext(slot);
  GetSaveFromPersistentData();
  // With no record there is nothing to read back, and the watched value is used directly.
  if (!Record()) SetSlotIndex(slot);
  Save();
  GetCurrentTimeLine();
}

// --- inspection

const std::optional<Engine::SavedGame>& GameSave::GetSaveGameData() {
  Engine::Log::Info("GetSaveGameData");
  Engine::Log::Info("playerPrefsKeyBase {}", _storer.KeyBase());
  Engine::Log::Info("CurrentSlotIndex {}", _currentSlotIndex);
  // Dropped first, so a slot without a save does not show the previous slot's game. The returned
  // reference is to this member and changes with the next call.
  _saveGameData.reset();
  if (HasSlot(_currentSlotIndex)) _saveGameData = _storer.Retrieve(_currentSlotIndex);
  if (_saveGameData) Engine::Log::Info("{}", Engine::SavedGameSerializer::ToText(*_saveGameData));
  return _saveGameData;
}

// Each Load replaces the running story and raises OnGameLoadStarted, so this is more than a read.
// With a capacity of 0 it does nothing.
void GameSave::GetAllSlotData() {
  for (int slot = 0; slot < _slotCapacity; ++slot) {
    if (!HasSlot(slot)) continue;
    SetSlotIndex(slot);
    Load();
    GetSaveGameData();
    Engine::Log::Info("{}", std::string(66, '-'));
  }
}

void GameSave::CheckSlotAndSaveData() {
  if (HasSlot(_currentSlotIndex)) return;
  Engine::Log::Info("Not have games saved in Slot {} system will set to default", _currentSlotIndex);
  // Save makes its own checks, so a negative index or a missing dialogue system still writes
  // nothing.
  Save();
}

bool GameSave::IsContinueScene() const {
  bool value = StoryStore::Variable("IsContinueScene").AsBool();
  Engine::Log::Info("IsContinueScene {}", value);
  return value;
}

// --- slot-entry upkeep

void GameSave::ClearPlayerPrefsKey() {
  Engine::Log::Info("Base key {}", _storer.KeyBase());
  // Deletes through _storer alone, so the running story and the record's SlotIndex stay, unlike in
  // ResetAllSlots.
  OneWrite batch(_slots);
  for (int slot : ListedSlots("ClearPlayerPrefsKey")) {
    Engine::Log::Info("key {}", _storer.KeyFor(slot));
    if (_storer.Has(slot)) _storer.Delete(slot);
  }
}

// Keys are built from the parsed number, not the listed text: "12" copies Save12 to SaveDev12, and
// "007" would use Save7.
void GameSave::MigratePlayerSaveIfNeeded() {
  for (int slot : ListedSlots("MigratePlayerSaveIfNeeded"))
    MigratePlayerSave(_playerKey + std::to_string(slot), _devKey + std::to_string(slot));
}

// Copies and never moves: the old entry stays, and an existing new one is not overwritten. A
// second run therefore changes nothing once the copy is there.
void GameSave::MigratePlayerSave(const std::string& oldKey, const std::string& newKey) {
  if (!SlotFiles::IsPlainKey(oldKey) || !SlotFiles::IsPlainKey(newKey)) {
    Engine::Log::Error("GameSave: migration from \"{}\" to \"{}\" refused: keys are letters and digits only", oldKey,
                       newKey);
    return;
  }
  if (_slots.HasKey(newKey)) {
    Engine::Log::Info("New save key already exists. Skip migration.{}", newKey);
    return;
  }
  auto text = _slots.GetString(oldKey);
  if (!text) {
    Engine::Log::Info("No old save key found.{}", oldKey);
    return;
  }
  Engine::Log::Info("Migrating save from OLD_KEY to NEW_KEY");
  Engine::Log::Info("OLD KEY {} --->  {}", oldKey, newKey);
  _slots.SetString(newKey, *text);
  if (!_slots.Save()) Engine::Log::Error("GameSave: the copy of \"{}\" to \"{}\" was not written", oldKey, newKey);
}

// --- debug export and import

std::filesystem::path GameSave::SlotTextFile(int slot) {
  return Engine::Runtime::Current().App().DataPath() / "SaveSlot" / (std::to_string(slot) + ".text");
}

// Writes only the story text, not the whole saved game. LoadTextFileAndSaveToSlot reads this form
// back; GetSaveFormStreamingAssets expects a whole saved game under the same file name.
Engine::Task<void> GameSave::WriteFileFormSlot(int slot) {
  if (!HasSlot(slot)) {
    Engine::Log::Info("not slot  {}", slot);
    co_return;
  }
  auto game = _storer.Retrieve(slot);
  if (!game) {
    Engine::Log::Error("Failed to retrieve data for slot {}", slot);
    co_return;
  }
  for (const auto& r : game->List)
    Engine::Log::Info("Key {} Value Key {} Value Data {} ", slot, r.Key, r.Data);
  const Engine::SavedGameRecord* record = game->Find(dataKey);
  std::string text = record ? record->Data : std::string();
  // A missing and an empty record are treated alike. The file then gets the running story, which
  // need not be what the slot holds.
  if (text.empty()) {
    Engine::Log::Error("no key in DialogueManager2D(Clone)  {}", slot);
    auto* system = Engine::DialogueManager::Instance();
    if (!system) {
      Engine::Log::Error("Error writing file for slot {}: no dialogue record and no dialogue system", slot);
      co_return;
    }
    text = system->GetSaveData();
  }
  Engine::Log::Info("slot {} rawSaveData {} ", slot, text);
  auto path = SlotTextFile(slot);
  Qor::QorUtils::TrySetDirectory(path.parent_path());
  Qor::QorUtils::WriteText(path, std::move(text));
  Engine::Log::Info("Raw save data for Slot {} saved to: {}", slot, path.string());
  auto frame = Engine::NextFrame();
  co_await frame;
}

// Slots are written one after another, each waiting for the one before. The index is put back
// after the completion event, so a change made during the walk or by a listener is undone.
Engine::Task<void> GameSave::SaveGameSlotListToTextFile() {
  int remembered = _currentSlotIndex;
  for (int slot : ListedSlots("SaveGameSlotListToTextFile")) {
    auto write = WriteFileFormSlot(slot);
    co_await write;
  }
  GamePlayEvents::OnSaveGameSlotToTextFileCompleted().OnNext();
  SetSlotIndex(remembered);
}

void GameSave::SaveGameSlotToTextFile() {
  // Unlike the walk over the slot list, this one raises no completion event.
  for (int slot = 0; slot < _slotCapacity; ++slot) WriteFileFormSlot(slot).Forget();
}

void GameSave::GetAllFilesFormStreamingAssets() {
  for (int slot = 0; slot < _slotCapacity; ++slot) GetSaveFormStreamingAssets(slot).Forget();
}

Engine::Task<void> GameSave::LoadTextFileAndSaveToSlot(int slot) {
  auto path = SlotTextFile(slot);
  std::error_code ec;
  // The error_code form makes a failed lookup count as a missing file instead of throwing. A
  // missing file is passed over without a log.
  if (slot >= 0 && std::filesystem::exists(path, ec)) {
    std::string text, error;
    if (!Engine::Files::ReadText(path, text, &error)) {
      Engine::Log::Error("GameSave: {} for slot {} could not be read: {}; the slot is kept", path.string(), slot, error);
    } else if (!Engine::StoreSaveData::Parse(text, &error)) {
      Engine::Log::Error("GameSave: {} for slot {} is not a saved story ({}); the slot is kept", path.string(), slot, error);
    } else {
      // The new game holds just the story record, so other records the slot had are not carried
      // over.
      Engine::SavedGame game;
      game.SceneName = "Gameplay2D";
      game.List.push_back({dataKey, -1, std::move(text)});
      _storer.Store(slot, game);
    }
  }
  auto frame = Engine::NextFrame();
  co_await frame;
}

Engine::Task<void> GameSave::SaveTextFileToGameSlot() {
  for (int slot : ListedSlots("SaveTextFileToGameSlot")) {
    auto load = LoadTextFileAndSaveToSlot(slot);
    co_await load;
  }
  // Raised even when some files were missing or refused, so it means the walk is over, not that
  // every slot was filled.
  GamePlayEvents::OnSetTextFileToGameSlotCompleted().OnNext();
}

Engine::Task<void> GameSave::GetSaveFormStreamingAssets(int slot) {
  auto path = SlotTextFile(slot);
  Engine::Log::Info("--> {}", path.string());
  std::error_code ec;
  if (slot < 0 || !std::filesystem::exists(path, ec)) {
    Engine::Log::Info("not found path  {}", path.string());
    co_return;
  }
  Engine::Log::Info("Processing slot {}", slot);
  std::string text, error;
  std::optional<Engine::SavedGame> game;
  if (Engine::Files::ReadText(path, text, &error)) game = Engine::SavedGameSerializer::FromText(text, &error);
  // Points into game, which must stay alive and unchanged until the Store below.
  const Engine::SavedGameRecord* record = game ? game->Find(dataKey) : nullptr;
  if (game && !record) error = "no record \"" + dataKey + "\"";
  // One log covers four failures, as each step leaves its reason in error: unreadable file, text
  // that is no saved game, no story record, or a story that does not parse.
  if (!record || !Engine::StoreSaveData::Parse(record->Data, &error)) {
    Engine::Log::Error("GameSave: {} for slot {} is not a saved game ({}); the slot is kept", path.string(), slot, error);
    co_return;
  }
  _storer.Store(slot, *game);
  auto frame = Engine::NextFrame();
  co_await frame;
}

// Replaces the old list even when both texts are empty. First appearance sets the order: slots 0,
// 1 and then 1, 5 give 0, 1, 5. Entries are compared as listed, before any parsing to numbers.
void GameSave::ConvertSaveSlotDataToList(std::string_view saveSlotText, std::string_view checkpointText) {
  _saveSlotList.clear();
  for (auto text : {saveSlotText, checkpointText})
    for (const auto& line : ReadSlotCsv(text, "slot list CSV")) {
      Engine::Log::Info("{},{}", line.Name, line.Slot);
      if (std::find(_saveSlotList.begin(), _saveSlotList.end(), line.Slot) == _saveSlotList.end())
        _saveSlotList.push_back(line.Slot);
    }
}

}  // namespace Halfday
