/*
 * Adapts the preferences store to the slot storage interface by forwarding each call.
 */
#include "engine/dialogue/PreferencesSlots.h"

#include "engine/prefs/Preferences.h"

namespace Engine {

bool PreferencesSlots::HasKey(const std::string& key) const { return _preferences.HasKey(key); }

std::optional<std::string> PreferencesSlots::GetString(const std::string& key) const {
  // Checked first so that a missing key gives nullopt and stays distinct from a stored empty text.
  if (!_preferences.HasKey(key)) return std::nullopt;
  return _preferences.GetString(key);
}

void PreferencesSlots::SetString(const std::string& key, const std::string& value) { _preferences.SetString(key, value); }

void PreferencesSlots::DeleteKey(const std::string& key) { _preferences.DeleteKey(key); }

bool PreferencesSlots::Save() {
  _preferences.Save();
  return true;
}

}  // namespace Engine
