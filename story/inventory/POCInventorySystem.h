#pragma once
// An early prototype of the inventory that scene data may still hold: money and hit points as
// Lua item fields with the inventory's popups, and traces of the save system's saves and loads,
// of conversation starts and of the money item's localized text. Its save and conversation
// traces are added when it wakes and removed when it is disabled (not added back on enable).
// Every Lua call is protected; a missing text table, item or dialogue system is logged and
// the component goes on.
#include "core/keys/Enums.h"
#include "engine/dialogue/LuaValue.h"
#include "engine/dialogue/SavedGame.h"
#include "engine/kernel/ComponentRegistry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class DialogueSystem;
}

namespace Halfday {

class GameSave;

class POCInventorySystem : public Engine::Component {
  HALFDAY_COMPONENT(POCInventorySystem, "Halfday::POCInventorySystem")

 public:
  static void DescribeFields(Engine::FieldList<POCInventorySystem>& f);

  std::string textTable;  // a text table of the dialogue database

  void GetItem();
  void GetAllItem();
  void OnMoneyChanged(const std::string& watched, const Engine::LuaValue& newValue);
  void UpdateMoney(int amount);
  void UpdateHP(int amount);
  void SetMoney(int amount);
  void SetHP(int amount);
  // Slot 0; Load applies it only when the dialogue system accepts its data.
  void Save();
  void Load();
  void CheckMoneyLocalized(LanguageEnum language);

  const std::vector<std::string>& Variables() const { return _variables; }
  const std::vector<std::string>& Items() const { return _items; }
  const std::optional<Engine::SavedGame>& SaveGameData() const { return _saveGameData; }

 protected:
  void Wake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnSaveStarted();
  void OnSaveEnd();
  void OnLoadStarted();
  void OnLoadEnd();
  void OnConversationStarted(const std::string& conversation);
  void RemoveHandlers();

  std::vector<std::string> _variables;
  std::vector<std::string> _items;
  bool _hasMoney = false;
  std::optional<Engine::SavedGame> _saveGameData;
  int _saveStarted = 0, _saveEnded = 0, _loadStarted = 0, _loadEnded = 0, _conversationStarted = 0;
  int _moneyWatch = 0;
  std::weak_ptr<GameSave> _saver;
  Engine::DialogueSystem* _conversationSystem = nullptr;
};

void RegisterPOCInventoryComponents();

}  // namespace Halfday
