#pragma once
// Where slots are kept. SlotPreferences is the few preferences-store calls the storer needs;
// PreferencesStorer writes slot N's saved game text under the key keyBase + N ("Save7") and
// flushes the store after each store or delete.
#include "engine/dialogue/SavedGame.h"

#include <map>
#include <optional>
#include <string>

namespace Engine {

class SlotPreferences {
 public:
  virtual ~SlotPreferences() = default;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual std::optional<std::string> GetString(const std::string& key) const = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  // Writes the store out; false (logged by the store) when that fails.
  virtual bool Save() = 0;
};

// Keeps entries in memory only: tests and the console runner without a preferences file.
class MemorySlotPreferences final : public SlotPreferences {
 public:
  bool HasKey(const std::string& key) const override { return _entries.count(key) != 0; }
  std::optional<std::string> GetString(const std::string& key) const override;
  void SetString(const std::string& key, const std::string& value) override { _entries[key] = value; }
  void DeleteKey(const std::string& key) override { _entries.erase(key); }
  bool Save() override { return true; }

 private:
  std::map<std::string, std::string> _entries;
};

class PreferencesStorer {
 public:
  explicit PreferencesStorer(SlotPreferences& preferences, std::string keyBase = "Save")
      : _preferences(preferences), _keyBase(std::move(keyBase)) {}

  const std::string& KeyBase() const { return _keyBase; }
  void SetKeyBase(std::string keyBase) { _keyBase = std::move(keyBase); }
  // keyBase + the slot in decimal; slots are never negative.
  std::string KeyFor(int slot) const { return _keyBase + std::to_string(slot); }

  bool Has(int slot) const;
  // The slot's text as stored; nullopt when there is none (or the slot is negative).
  std::optional<std::string> RetrieveText(int slot) const;
  // The slot's saved game; nullopt (logged) when missing or when its text does not parse,
  // which leaves the entry as it is.
  std::optional<SavedGame> Retrieve(int slot) const;
  bool Store(int slot, const SavedGame& game) { return StoreText(slot, SavedGameSerializer::ToText(game)); }
  // Stores serializer text as it is.
  bool StoreText(int slot, const std::string& text);
  void Delete(int slot);

 private:
  bool CheckSlot(int slot, const char* operation) const;

  SlotPreferences& _preferences;
  std::string _keyBase;
};

}  // namespace Engine
