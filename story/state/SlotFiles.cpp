/*
 * Keeps slot texts in a memory cache and moves them to and from one file per key. Reads go through
 * Entry, which loads a slot on first use; SetString and DeleteKey change the cache and mark the
 * key dirty; Save hands the dirty keys to the shared writer. An empty text stands for no slot
 * throughout.
 */
#include "story/state/SlotFiles.h"

#include "engine/files/FileSystem.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/prefs/Preferences.h"

#include <algorithm>
#include <cctype>

namespace Halfday {

std::filesystem::path SlotFiles::Folder() { return Engine::Runtime::Current().App().DataPath() / "SaveSlots"; }

bool SlotFiles::IsPlainKey(const std::string& key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c); });
}

std::optional<std::filesystem::path> SlotFiles::FileFor(const std::string& key) const {
  if (!IsPlainKey(key)) {
    Engine::Log::Error("Save slots: key \"{}\" refused as a file name", key);
    return std::nullopt;
  }
  return Folder() / (key + ".text");
}

const std::string& SlotFiles::Entry(const std::string& key) const {
  if (auto it = _entries.find(key); it != _entries.end()) return it->second;
  std::string text;
  // An existing file wins even when it is empty, so a deleted slot does not come back from the
  // preferences.
  if (auto file = FileFor(key); file && Engine::Files::IsFile(*file)) {
    std::string error;
    if (!Engine::Files::ReadBytes(*file, text, &error)) Engine::Log::Error("Save slots: {}", error);
  } else if (file) {
    auto& prefs = Engine::Preferences::Current();
    if (prefs.HasKey(key)) text = prefs.GetString(key);
  }
  // Empty and failed reads are cached too, so a missing slot is looked up once.
  return _entries.emplace(key, std::move(text)).first->second;
}

bool SlotFiles::HasKey(const std::string& key) const { return !Entry(key).empty(); }

std::optional<std::string> SlotFiles::GetString(const std::string& key) const {
  const std::string& text = Entry(key);
  if (text.empty()) return std::nullopt;
  return text;
}

void SlotFiles::SetString(const std::string& key, const std::string& value) {
  _entries[key] = value;
  _dirty.insert(key);
}

void SlotFiles::DeleteKey(const std::string& key) {
  _entries[key].clear();
  _dirty.insert(key);
  auto& prefs = Engine::Preferences::Current();
  if (prefs.HasKey(key)) prefs.DeleteKey(key);
}

bool SlotFiles::Save() {
  if (_held > 0) {
    _pending = true;
    return true;
  }
  if (_dirty.empty()) return true;
  std::string error;
  // On failure the dirty set is kept, so the next Save tries the same slots again.
  if (!Engine::Files::CreateDirectories(Folder(), &error)) {
    Engine::Log::Error("Save slots: {}", error);
    return false;
  }
  for (const auto& key : _dirty)
    if (auto file = FileFor(key)) Engine::FileWriter::Shared().Write(*file, _entries[key]);
  _dirty.clear();
  return true;
}

bool SlotFiles::Release() {
  // Holds nest: after two Hold calls and a Save, the first Release leaves one hold and the second
  // does the noted save.
  if (--_held > 0 || !_pending) return true;
  _pending = false;
  return Save();
}

}  // namespace Halfday
