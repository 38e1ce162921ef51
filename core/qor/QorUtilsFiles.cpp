/*
 * Reads, writes and lists files through the engine's file layer and scans text for conditions.
 * Failed reads, listings and folder creations are logged here and give the caller an empty or
 * partial result. Writes are handed to the shared writer and their outcome is not returned.
 */
#include "core/qor/QorUtils.h"

#include "engine/files/FileSystem.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Log.h"

#include <algorithm>
#include <charconv>
#include <regex>

namespace Qor {
namespace fs = std::filesystem;
namespace Log = Engine::Log;

std::string QorUtils::GetTextFromFile(const fs::path& path) {
  std::string text, error;
  if (!Engine::Files::ReadText(path, text, &error)) {
    Log::Error("[QorUtils] Failed to read file " + path.string() + ". Details: " + error);
    return "";
  }
  return text;
}

void QorUtils::WriteText(const fs::path& path, std::string text) {
  Engine::FileWriter::Shared().Write(path, std::move(text));
}

void QorUtils::WriteVideo(const fs::path& path, std::string bytes) {
  Engine::FileWriter::Shared().Write(path, std::move(bytes));
}

void QorUtils::TrySetDirectory(const fs::path& path) {
  std::string error;
  if (!Engine::Files::CreateDirectories(path, &error)) Log::Error("[QorUtils] {}", error);
}

bool QorUtils::GetFileExist(const fs::path& path) { return Engine::Files::IsFile(path); }

namespace {
bool EndsWith(const std::string& s, std::string_view suffix) {
  // The size test must come first, since the unsigned subtraction would wrap for a name shorter
  // than the suffix. The comparison is case-sensitive, so "A.MP4" does not match ".mp4".
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

std::vector<fs::path> QorUtils::GetTextFilesInDirectory(const fs::path& path) {
  std::vector<Engine::Files::DirectoryEntry> entries;
  std::string error;
  std::vector<fs::path> out;
  if (!Engine::Files::ListDirectory(path, entries, {}, &error)) {
    Log::Error("[QorUtils] {}", error);
    return out;
  }
  for (auto& e : entries)
    if (e.IsFile && EndsWith(e.Path.filename().string(), ".txt")) out.push_back(e.Path);
  return out;
}

std::vector<std::string> QorUtils::AddFilesToListFormDirectory(const fs::path& folder) {
  Log::Info("AddFilesToListFormDirectory " + folder.string());
  std::vector<std::string> names;
  if (!Engine::Files::IsDirectory(folder)) {
    Log::Warning("Directory not found: " + folder.string());
    return names;
  }
  std::vector<Engine::Files::DirectoryEntry> entries;
  std::string error;
  // A listing error does not end the call; whatever entries were gathered are still processed.
  if (!Engine::Files::ListDirectory(folder, entries, {.Recursive = true}, &error)) Log::Error("[QorUtils] {}", error);
  for (auto& e : entries) {
    if (!e.IsFile || !EndsWith(e.Path.filename().string(), ".mp4")) continue;
    std::string name = e.Path.stem().string();
    // Files of the same name in different subfolders collapse into one entry. The linear search
    // keeps the listing order, at a cost that grows with the number of names.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  }
  return names;
}

std::optional<fs::directory_entry> QorUtils::GetFileInfo(const fs::path&) { return std::nullopt; }

void QorUtils::ParseConditions(std::string_view text) {
  // Compiled once, on the first call. The spaces at both ends are part of the pattern: in ` "gold"
  // >= 15 ` the key is gold, the lazy middle part skips " >= " and the number is 15.
  static const std::regex pattern(R"re( "(.*?)"(?:.*?\D)(\d+) )re");
  std::unordered_map<std::string, int> conditions;
  // The regex iterators point into this copy, so it has to outlive the loop.
  std::string input(text);
  for (std::sregex_iterator it(input.begin(), input.end(), pattern), last; it != last; ++it) {
    std::string key = (*it)[1].str(), digits = (*it)[2].str();
    int value = 0;
    auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The pattern passes digits only, so the failure left is a number too large for int, such as
    // 2147483648; that pair is skipped and the scan goes on.
    if (failure != std::errc()) {
      Log::Warning("[QorUtils] Condition value out of range: {} => {}", key, digits);
      continue;
    }
    // A repeated key overwrites its earlier value, though each pair is logged.
    conditions[key] = value;
    Log::Info("จับคู่สำเร็จ: {} => {}", key, value);
  }
}

}  // namespace Qor
