#pragma once
// Slots kept in the game's preferences store (engine/prefs): the storer's entries are
// preferences texts, flushed by the store's atomic background save.
#include "engine/dialogue/SlotStorer.h"

namespace Engine {

class Preferences;

class PreferencesSlots final : public SlotPreferences {
 public:
  explicit PreferencesSlots(Preferences& preferences) : _preferences(preferences) {}

  bool HasKey(const std::string& key) const override;
  // An entry holding a number reads as empty text, which no saved game is.
  std::optional<std::string> GetString(const std::string& key) const override;
  void SetString(const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& key) override;
  bool Save() override;

 private:
  Preferences& _preferences;
};

}  // namespace Engine
