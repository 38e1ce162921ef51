#pragma once
// Save slots kept one file each, "<data>/SaveSlots/<key>.text", so a save writes only its own
// slot however many exist. Every write goes through the shared background writer (atomic,
// in order per file); a deleted slot is written as an empty file, which reads as no slot, so
// a delete can never overtake a queued save of the same slot.
//
// Changes wait in memory until Save(); while held (Hold/Release), Save() only notes them, so a
// step that deletes a slot and saves it again writes it once. A slot missing here is read from
// the preferences store, where earlier builds kept slots, and moves to its file at its next save.
#include "engine/dialogue/SlotStorer.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace Halfday {

class SlotFiles final : public Engine::SlotPreferences {
 public:
  bool HasKey(const std::string& key) const override;
  std::optional<std::string> GetString(const std::string& key) const override;
  void SetString(const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& key) override;
  // Queues the file of every slot changed since the last save.
  bool Save() override;

  void Hold() { ++_held; }
  bool Release();

  static std::filesystem::path Folder();
  // Whether a key can name a slot file: letters and digits only.
  static bool IsPlainKey(const std::string& key);

 private:
  // The slot's text ("" when there is none), read once.
  const std::string& Entry(const std::string& key) const;
  std::optional<std::filesystem::path> FileFor(const std::string& key) const;

  mutable std::map<std::string, std::string> _entries;
  std::set<std::string> _dirty;
  int _held = 0;
  bool _pending = false;
};

}  // namespace Halfday
