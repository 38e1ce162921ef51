/*
 * Keeps typed values in a sorted map and mirrors them to a JSON file. Load fills the map once at
 * construction; after that, changes only touch memory and set _dirty, until Save turns the map
 * into text and hands it to the background writer. One store at a time is bound to the current
 * runtime, and hooks on that runtime save it on quit and flush and drop it at teardown.
 */
#include "engine/prefs/Preferences.h"

#include "engine/files/FileSystem.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <system_error>

namespace Engine {

namespace {

// The runtime pointer tells which runtime the store was read for; the two are set and cleared
// together.
struct CurrentSlot {
  Runtime* runtime = nullptr;
  std::unique_ptr<Preferences> store;
};
CurrentSlot& Slot() {
  static CurrentSlot slot;
  return slot;
}

// The float's shortest text, so 0.1f is stored as 0.1.
double WidenFloat(float value) { return std::strtod(fmt::format("{}", value).c_str(), nullptr); }

}  // namespace

Preferences::Preferences(std::filesystem::path file) : _file(std::move(file)), _writer(FileWriter::Shared()) { Load(); }

Preferences& Preferences::Current() {
  Runtime& runtime = Runtime::Current();
  CurrentSlot& slot = Slot();
  // A different runtime gets a fresh store read from its own data path, and the hooks are added
  // once for each store made here.
  if (slot.runtime != &runtime || !slot.store) {
    slot.store = std::make_unique<Preferences>(runtime.App().DataPath() / "preferences.json");
    slot.runtime = &runtime;
    // The hooks look the slot up again when they run and act only if it still belongs to their
    // runtime, since another runtime may have taken it over.
    runtime.AddHook(FrameHook::Quit, [&runtime] {
      if (Slot().runtime == &runtime) Slot().store->Save();
    });
    // Objects destroyed at teardown may still set values; write them before the runtime ends.
    runtime.AddHook(FrameHook::Teardown, [&runtime] {
      if (Slot().runtime != &runtime) return;
      Slot().store->Flush();
      Slot().store.reset();
      Slot().runtime = nullptr;
    });
  }
  return *slot.store;
}

// Writes to _values directly and not through the setters, so a store just loaded is not dirty and
// Save leaves its file alone.
void Preferences::Load() {
  if (!Files::IsFile(_file)) return;
  std::string text, error;
  nlohmann::json j;
  if (Files::ReadText(_file, text, &error)) {
    try {
      j = Json::Parse(text, _file.filename().string());
      if (!j.is_object()) error = "it is not a JSON object";
    } catch (const Json::ReadError& e) {
      error = e.what();
    }
  }
  if (error.empty()) {
    // One unreadable value is dropped with a warning; the others still load.
    for (auto& [key, value] : j.items()) {
      // The unsigned test catches numbers too large for int64: 18446744073709551615 would convert
      // to -1 and pass both range checks, but as an unsigned value it exceeds the int maximum and
      // is refused.
      if (value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
          value.get<std::int64_t>() <= std::numeric_limits<int>::max() &&
          !(value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<int>::max()))
        _values[key] = static_cast<int>(value.get<std::int64_t>());
      else if (value.is_number_float() && std::isfinite(value.get<double>()) &&
               std::fabs(value.get<double>()) <= std::numeric_limits<float>::max())
        _values[key] = static_cast<float>(value.get<double>());
      else if (value.is_string())
        _values[key] = value.get<std::string>();
      else
        Log::Warning("[Preferences] Ignoring '{}' in {}: not a whole number, float or text that fits", key,
                     _file.string());
    }
    return;
  }
  // Moved aside so that a later Save does not replace the unreadable file: preferences.json
  // becomes preferences.json.bad. With ec given, a failed rename does not throw and is reported in
  // the log line instead.
  auto bad = _file;
  bad += ".bad";
  std::error_code ec;
  std::filesystem::rename(_file, bad, ec);
  Log::Error("[Preferences] Cannot read {} ({}); kept as {} and starting empty", _file.string(), error,
             ec ? "(could not move it: " + ec.message() + ")" : bad.string());
}

bool Preferences::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void Preferences::DeleteKey(std::string_view key) {
  // Deleting a key that is not there leaves _dirty as it was, so it causes no write.
  if (auto it = _values.find(key); it != _values.end()) {
    _values.erase(it);
    _dirty = true;
  }
}

void Preferences::DeleteAll() {
  if (_values.empty()) return;
  _values.clear();
  _dirty = true;
}

void Preferences::SetInt(std::string_view key, int value) {
  _values.insert_or_assign(std::string(key), value);
  _dirty = true;
}

void Preferences::SetFloat(std::string_view key, float value) {
  _values.insert_or_assign(std::string(key), value);
  _dirty = true;
}

void Preferences::SetString(std::string_view key, std::string value) {
  _values.insert_or_assign(std::string(key), std::move(value));
  _dirty = true;
}

int Preferences::GetInt(std::string_view key, int fallback) const {
  auto it = _values.find(key);
  if (it == _values.end()) return fallback;
  // get_if gives null when the key holds another kind, so an int is never converted from a float
  // or parsed from text.
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
  auto it = _values.find(key);
  if (it == _values.end()) return fallback;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string Preferences::GetString(std::string_view key, std::string fallback) const {
  auto it = _values.find(key);
  if (it == _values.end()) return fallback;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

std::string Preferences::Serialise() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  // Floats go through WidenFloat because a plain cast would write 0.1f as 0.10000000149011612. A
  // whole float such as 2.0f is still written as 2.0, so Load reads it back as a float and not as
  // an int.
  for (auto& [key, value] : _values) {
    if (const int* i = std::get_if<int>(&value))
      j[key] = *i;
    else if (const float* f = std::get_if<float>(&value))
      j[key] = WidenFloat(*f);
    else
      j[key] = std::get<std::string>(value);
  }
  // Compact output with non-ASCII text left as it is. The replace handler puts U+FFFD in place of
  // invalid UTF-8, where the default handler would throw.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Preferences::Save() {
  if (!_dirty) return;
  std::string error;
  // On failure _dirty stays set, so the next Save tries again.
  if (!Files::CreateDirectories(_file.parent_path(), &error)) {
    Log::Error("[Preferences] Cannot save {}: {}", _file.string(), error);
    return;
  }
  // The text is built here, so values set afterwards are not part of this write; they set _dirty
  // again and need another Save.
  _writer.Write(_file, Serialise());
  _dirty = false;
}

void Preferences::Flush() {
  Save();
  _writer.WaitIdle();
}

}  // namespace Engine
