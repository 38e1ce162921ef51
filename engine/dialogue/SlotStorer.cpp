/*
 * Maps a slot number to a preferences key and moves saved-game text through the SlotPreferences
 * interface. Retrieve builds on RetrieveText, so both share one slot check. Text is parsed only
 * when read back: StoreText passes on whatever it is given.
 */
#include "engine/dialogue/SlotStorer.h"

#include "engine/kernel/Log.h"

namespace Engine {

std::optional<std::string> MemorySlotPreferences::GetString(const std::string& key) const {
  auto it = _entries.find(key);
  if (it == _entries.end()) return std::nullopt;
  return it->second;
}

bool PreferencesStorer::CheckSlot(int slot, const char* operation) const {
  if (slot >= 0) return true;
  Log::Error("Save slots: {} refused for negative slot {}", operation, slot);
  return false;
}

// A negative slot gets a plain false here, without the error that the other slot operations log
// through CheckSlot.
bool PreferencesStorer::Has(int slot) const { return slot >= 0 && _preferences.HasKey(KeyFor(slot)); }

std::optional<std::string> PreferencesStorer::RetrieveText(int slot) const {
  if (!CheckSlot(slot, "retrieve")) return std::nullopt;
  return _preferences.GetString(KeyFor(slot));
}

std::optional<SavedGame> PreferencesStorer::Retrieve(int slot) const {
  auto text = RetrieveText(slot);
  if (!text) return std::nullopt;
  std::string error;
  auto game = SavedGameSerializer::FromText(*text, &error);
  if (!game) Log::Error("Save slots: \"{}\" does not hold a saved game ({}); left untouched", KeyFor(slot), error);
  return game;
}

bool PreferencesStorer::StoreText(int slot, const std::string& text) {
  if (!CheckSlot(slot, "store")) return false;
  _preferences.SetString(KeyFor(slot), text);
  // False means the flush failed after SetString had already run, so the preferences object may
  // still hand out the new text.
  return _preferences.Save();
}

void PreferencesStorer::Delete(int slot) {
  if (!CheckSlot(slot, "delete")) return;
  _preferences.DeleteKey(KeyFor(slot));
  _preferences.Save();
}

}  // namespace Engine
