/*
 * Keeps money and hit points as item fields of the dialogue store and writes traces of saves,
 * loads, conversation starts and money changes to the log. Wake hooks the handlers up and
 * remembers their ids and the owners they were added to, which RemoveHandlers needs to take them
 * off again. The update methods read a field, show the change on a popup and write the sum back
 * through the setters. GetAllItem rebuilds the name lists and starts the money watch, which
 * outlasts a disable and ends when the component is destroyed.
 */
#include "story/inventory/POCInventorySystem.h"

#include "core/keys/CanvasKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/utils/Depug.h"
#include "core/utils/EnumHelper.h"
#include "engine/dialogue/DialogueSystem.h"
#include "engine/kernel/Log.h"
#include "engine/reactive/Disposable.h"
#include "story/inventory/PlayerInventory.h"
#include "story/inventory/PopupTargets.h"
#include "story/state/GameSave.h"
#include "story/state/StoryStore.h"
#include "story/subtitles/LocalizedManager.h"

#include <nlohmann/json.hpp>

namespace Halfday {

namespace Log = Engine::Log;

namespace {

constexpr std::string_view kAmount = "Amount";
// Lua form of the same field that GetItem reads through ItemField; change the item or field name
// in both places, or the watch and the reads part ways.
constexpr std::string_view kMoneyWatch = "Item['Money'].Amount";
constexpr int kSlot = 0;

// Reads one Lua expression; nothing (logged as a warning) when it does not run.
std::optional<Engine::LuaValue> Evaluate(Engine::DialogueSystem& system, std::string_view expression) {
  // Handle 0 means the expression did not compile; nothing is held then, so there is nothing to
  // release.
  const int handle = system.Store().CompileExpression(expression, "POCInventorySystem");
  if (handle == 0) return std::nullopt;
  std::string error;
  auto value = system.Store().Evaluate(handle, &error);
  // Released before the value is looked at, so a failed evaluation gives its handle back too.
  system.Store().ReleaseExpression(handle);
  if (!value) Log::Warning("POCInventorySystem: {} could not be read: {}", expression, error);
  return value;
}

// A value that matches no listed member falls back to its number, so 42 would give "42" rather
// than an empty name.
std::string NameOf(LanguageEnum language) {
  for (const auto& member : EnumInfo<LanguageEnum>::Members)
    if (member.Value == language) return std::string(member.Name);
  return std::to_string(static_cast<int>(language));
}

// Shows the change, not the new total. A missing pool or component costs just the popup, and the
// callers go on to write the amount.
void ShowPopup(std::string_view key, int amount) {
  auto object = ObjectPoolManager::Instance()->Get(std::string(key), RootName::GameObject);  // logs a missing pool
  if (!object) return;
  if (auto popup = object->GetComponent<MessagePopupTarget>()) popup->SetMessage(std::to_string(amount));
  else Log::Error("POCInventorySystem: popup '{}' has nothing to show the amount on", key);
}

}  // namespace

void POCInventorySystem::DescribeFields(Engine::FieldList<POCInventorySystem>& f) {
  f.Add("textTable", &POCInventorySystem::textTable);
  f.AddOperation("GetItem", &POCInventorySystem::GetItem);
  f.AddOperation("GetAllItem", &POCInventorySystem::GetAllItem);
  f.AddOperation("Save", &POCInventorySystem::Save);
  f.AddOperation("Load", &POCInventorySystem::Load);
}

void POCInventorySystem::Wake() {
  // Held weakly, so the handlers below do not keep the component alive.
  std::weak_ptr<POCInventorySystem> weak = std::static_pointer_cast<POCInventorySystem>(shared_from_this());
  // Wraps a member function as a handler that does nothing once the component has gone or is no
  // longer alive, as the owners of these events can outlive it.
  auto guarded = [weak](auto call) {
    return [weak, call](auto&&... args) {
      if (auto self = weak.lock(); self && Engine::Alive(self)) ((*self).*call)(args...);
    };
  };
  Engine::DialogueSystem* system = StoryStore::System();
  if (system) {
    // Remembered so that RemoveHandlers can tell whether the current system is still the one that
    // was given the handler.
    _conversationSystem = system;
    _conversationStarted =
        system->Conversations().ConversationStarted.Add(guarded(&POCInventorySystem::OnConversationStarted));
  }
  // Tied to the component itself and not to a stored id, which is why RemoveHandlers has no line
  // for it.
  LocalizedManager::OnSelectedLanguage()
      .Subscribe([weak](LanguageEnum language) {
        if (auto self = weak.lock(); self && Engine::Alive(self)) self->CheckMoneyLocalized(language);
      })
      .AddTo(*this);
  if (system) {
    const std::string saveData = system->GetSaveData();
    Depug::LogColor("Non Serialize " + saveData, LogColors::Cyan);
    // Dumping the string as JSON puts it in quotes and escapes it, so line breaks and quotes
    // inside the save data show up in the trace.
    Depug::LogColor("Save data " + nlohmann::json(saveData).dump(), LogColors::Cyan);
  } else {
    Log::Warning("POCInventorySystem: no dialogue system when it woke; no conversation trace and no save data");
  }
  auto saver = GameSave::Instance();
  // A weak reference, so this component does not prolong the saver's life; RemoveHandlers skips
  // the four removals when it is gone.
  _saver = saver;
  auto& saves = saver->Saves();
  _saveStarted = saves.SaveStarted.Add(guarded(&POCInventorySystem::OnSaveStarted));
  _saveEnded = saves.SaveEnded.Add(guarded(&POCInventorySystem::OnSaveEnd));
  _loadStarted = saves.LoadStarted.Add(guarded(&POCInventorySystem::OnLoadStarted));
  _loadEnded = saves.LoadEnded.Add(guarded(&POCInventorySystem::OnLoadEnd));
}

// Leaves the money watch in place; OnDestroy removes that.
void POCInventorySystem::OnDisable() { RemoveHandlers(); }
void POCInventorySystem::OnDestroy() {
  // Harmless after a disable, since the first call has already cleared both owners.
  RemoveHandlers();
  if (Engine::DialogueSystem* system = StoryStore::System(); system && _moneyWatch != 0)
    system->Watchers().Remove(_moneyWatch);
  // Zero stands for "no watch", the value GetAllItem and the test above check against.
  _moneyWatch = 0;
}

// Can be called repeatedly: both owners are forgotten at the end, so a second call finds nothing
// to remove.
void POCInventorySystem::RemoveHandlers() {
  if (auto saver = _saver.lock()) {
    auto& saves = saver->Saves();
    saves.SaveStarted.Remove(_saveStarted);
    saves.SaveEnded.Remove(_saveEnded);
    saves.LoadStarted.Remove(_loadStarted);
    saves.LoadEnded.Remove(_loadEnded);
  }
  _saver.reset();
  // Only the system it was added to holds the handler; a later system never heard of it.
  if (_conversationSystem && StoryStore::System() == _conversationSystem)
    _conversationSystem->Conversations().ConversationStarted.Remove(_conversationStarted);
  _conversationSystem = nullptr;
}

void POCInventorySystem::OnSaveStarted() { Depug::LogColor("OnSaveStarted ", LogColors::Green); }

// Runs GetItem again so that the money amount stands in the log beside the save data it was saved
// with.
void POCInventorySystem::OnSaveEnd() {
  Depug::LogColor("OnSaveEnd ", LogColors::Green);
  GetItem();
  Engine::DialogueSystem* system = StoryStore::System();
  Log::Info("saveData " + (system ? system->GetSaveData() : std::string()));
}

void POCInventorySystem::OnLoadStarted() { Depug::LogColor("OnLoadStarted ", LogColors::Green); }

// Logs the amount after the load, to be compared with the one OnSaveEnd logged.
void POCInventorySystem::OnLoadEnd() {
  Depug::LogColor("OnLoadEnd ", LogColors::Green);
  GetItem();
  Engine::DialogueSystem* system = StoryStore::System();
  Log::Info("saveData " + (system ? system->GetSaveData() : std::string()));
}

void POCInventorySystem::OnConversationStarted(const std::string& conversation) {
  Depug::LogColor("Conversation Started +" + conversation, LogColors::Cyan);
}

// Returns nothing; the amount goes to the log.
void POCInventorySystem::GetItem() { Log::Info("Monety Amount {}", StoryStore::ItemField("Money", kAmount).AsInt()); }

void POCInventorySystem::GetAllItem() {
  Engine::DialogueSystem* system = StoryStore::System();
  if (!system) {
    Log::Warning("POCInventorySystem: no dialogue system; no items to list");
    return;
  }
  // Variable names come from this snapshot of the running store, while the item names below come
  // from the database.
  const Engine::StoreValues values = system->Store().Snapshot();
  // Emptied first, so a second call replaces the names instead of listing them twice.
  _variables.clear();
  for (const auto& [name, value] : values.Variables) _variables.push_back(name);
  _items.clear();
  _hasMoney = false;
  for (const auto& item : system->Database().Items()) {
    _items.push_back(item.Name);
    _hasMoney = _hasMoney || item.Name == "Money";
  }
  if (!_hasMoney) Log::Warning("POCInventorySystem: the dialogue database has no item \"Money\"");
  // The earlier watch goes before a new one is added; otherwise two calls would trace each money
  // change twice.
  if (_moneyWatch != 0) system->Watchers().Remove(_moneyWatch);
  std::weak_ptr<POCInventorySystem> weak = std::static_pointer_cast<POCInventorySystem>(shared_from_this());
  _moneyWatch = system->Watchers().Add(
      kMoneyWatch,
      [weak](const Engine::LuaValue& value) {
        if (auto self = weak.lock(); self && Engine::Alive(self)) self->OnMoneyChanged(std::string(kMoneyWatch), value);
      },
      "POCInventorySystem");
  Depug::LogColor(std::to_string(StoryStore::ItemField("Money", kAmount).AsInt()), LogColors::Cyan);
  for (const auto& name : _items) Depug::LogColor(name, LogColors::White);
}

// Reached through the watch that GetAllItem adds, so changes made before its first call leave no
// trace here.
void POCInventorySystem::OnMoneyChanged(const std::string& watched, const Engine::LuaValue& newValue) {
  Depug::LogColor("Money Changed " + watched, LogColors::Blue);
  Depug::LogColor("New Value " + std::to_string(newValue.AsInt()), LogColors::Blue);
}

// With 100 held and an amount of -30, the popup shows "-30" and 70 is stored. A sum beyond the int
// range stops at its limit instead of wrapping.
void POCInventorySystem::UpdateMoney(int amount) {
  const int current = StoryStore::ItemField("Money", kAmount).AsInt();
  ShowPopup(CanvasKeys::MESSAGE_POPUP, amount);
  SetMoney(PlayerInventory::SaturatingAdd(current, amount));
}

// Same steps as UpdateMoney on the "HP" item. The sum is not held at zero, so 10 with -25 stores
// -15.
void POCInventorySystem::UpdateHP(int amount) {
  const int current = StoryStore::ItemField("HP", kAmount).AsInt();
  ShowPopup(CanvasKeys::HP_POPUP, amount);
  SetHP(PlayerInventory::SaturatingAdd(current, amount));
}

// Replaces the amount outright, with no popup and no limit of its own; the saturating sum is
// worked out by UpdateMoney.
void POCInventorySystem::SetMoney(int amount) { StoryStore::SetItemField("Money", kAmount, Engine::LuaValue(amount)); }
void POCInventorySystem::SetHP(int amount) { StoryStore::SetItemField("HP", kAmount, Engine::LuaValue(amount)); }

// Writes to the fixed slot 0, whichever slot the game is currently using.
void POCInventorySystem::Save() {
  GameSave::Instance()->Saves().SaveToSlot(kSlot);
  GetItem();
}

void POCInventorySystem::Load() {
  auto saver = GameSave::Instance();
  // Assigned before the check, so a failed read also empties what SaveGameData returned from an
  // earlier load. The copy serves the check and that accessor; the load below goes by the slot
  // number.
  _saveGameData = saver->Storer().Retrieve(kSlot);
  if (!_saveGameData) {
    Log::Warning("POCInventorySystem: slot {} holds no readable saved game; nothing loaded", kSlot);
    return;
  }
  // Through the save system, so the data is applied only when the dialogue system accepts it.
  saver->Saves().LoadFromSlot(kSlot);
}

// Traces in two stages: first the money item's own localization field, which needs just the
// dialogue system, then the configured text table, which is skipped when none is set.
void POCInventorySystem::CheckMoneyLocalized(LanguageEnum language) {
  Engine::DialogueSystem* system = StoryStore::System();
  if (!system) {
    Log::Warning("POCInventorySystem: no dialogue system; the money's localized text is not traced");
    return;
  }
  const std::string name = NameOf(language);
  const std::string localized = system->GetItemField("Money", "Localization").AsText();
  Log::Info("Localization field : " + localized + " language : " + name);
  system->Database().TextTableEntry("POCTextTable", localized, EnumHelper::GetDescription(language));
  const auto result = Evaluate(*system, "POCTextTable[\"\"].l_Money");
  Depug::LogColor("Result " + (result ? result->AsText() : std::string()), LogColors::Cyan);
  Log::Info("langInt {}", static_cast<int>(language));
  if (textTable.empty()) {
    Log::Warning("POCInventorySystem: no text table is set; its languages are not traced");
    return;
  }
  // The text table is asked by the enum's description, not by the member name that NameOf gives.
  auto textOf = [&](LanguageEnum l) {
    return system->Database().TextTableEntry(textTable, "l_Money", EnumHelper::GetDescription(l));
  };
  // Checked once ahead of the loop, so a missing field gives one warning instead of a run of blank
  // lines for the languages.
  if (!system->Database().TextTableEntry(textTable, "l_Money", "")) {
    Log::Warning("POCInventorySystem: the text table \"{}\" has no field \"l_Money\"", textTable);
    return;
  }
  // Logs the size of the text in bytes, not the text, and 0 when there is no entry. Letters
  // outside ASCII take several bytes each in UTF-8.
  Depug::LogColor("Text Language : " + std::to_string(textOf(LanguageEnum::TH).value_or("").size()), LogColors::Cyan);
  for (const auto& member : EnumInfo<LanguageEnum>::Members) {
    Depug::LogColor("key : " + std::string(member.Name) + " v : " + std::to_string(static_cast<int>(member.Value)),
                    LogColors::Blue);
    Depug::LogColor("field " + system->Database().TextTableEntry(textTable, "l_Money", "").value_or(""),
                    LogColors::Green);
    // A language without an entry is traced as blank, and the loop goes on to the next.
    Depug::LogColor("for language " + textOf(member.Value).value_or(""), LogColors::Green);
  }
}

void RegisterPOCInventoryComponents() { Engine::ComponentRegistry::Global().Register<POCInventorySystem>(); }

}  // namespace Halfday
