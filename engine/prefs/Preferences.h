#pragma once
// A small key-value store for values that are not records: whole numbers, floats and texts
// under text keys, kept in one JSON file ("preferences.json" in the data folder for the
// current runtime's store). Save() replaces the file atomically through the shared background
// writer; the current runtime's store is also saved when the runtime quits and again at its
// teardown (the writer is drained before the runtime is gone), so nothing set is lost.
//
//   auto& prefs = Engine::Preferences::Current();
//   prefs.SetString("Save1", slotText);     // slot saves use "Save" + the slot number
//   if (prefs.HasKey("Save1")) text = prefs.GetString("Save1");
//   prefs.DeleteKey("Save1");
//   prefs.Save();
//
// A value keeps its kind: GetInt of a key holding a text (or a float) gives the fallback. A
// file that cannot be read as a store is kept as "<file>.bad", logged, and the store starts
// empty. Main thread only.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

class FileWriter;

class Preferences {
 public:
  // Reads the store from file (a missing file is an empty store).
  explicit Preferences(std::filesystem::path file);
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // The current runtime's store, read on first use and ended with the runtime.
  static Preferences& Current();

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string value);
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0) const;
  std::string GetString(std::string_view key, std::string fallback = {}) const;

  // Queues the file's replacement when something changed since the last save.
  void Save();
  // Save, then waits until the file is written.
  void Flush();

  const std::filesystem::path& File() const { return _file; }

 private:
  using Value = std::variant<int, float, std::string>;
  void Load();
  std::string Serialise() const;

  std::filesystem::path _file;
  std::map<std::string, Value, std::less<>> _values;
  bool _dirty = false;
  FileWriter& _writer;
};

}  // namespace Engine
