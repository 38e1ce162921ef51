/*
 * Gives record holders their storage: text read from and written to either a file or a preferences
 * entry. File reads and writes both go through FilePath, so a holder without a usable path neither
 * loads nor saves a file. Parsing is left to the callers, which get nullopt for a missing record
 * and can report bad text through KeepAsBad or the Detail functions.
 */
#include "core/persistence/PersistentDataHolder.h"

#include "core/keys/AssetKeys.h"
#include "core/qor/QorUtils.h"
#include "core/utils/Depug.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/prefs/Preferences.h"

#include <system_error>

namespace Halfday {

std::optional<std::filesystem::path> PersistentDataHolderBase::FilePath() const {
  const std::filesystem::path& data = Engine::Runtime::Current().App().DataPath();
  // The last result is reused only while the data path, directory and file name are all unchanged.
  // A failure is not remembered, so every call with a bad name resolves and logs again.
  if (_resolved && _resolved->File && _resolved->DataPath == data && _resolved->DirectoryPath == DirectoryPath &&
      _resolved->Filename == Filename)
    return _resolved->File;
  std::string name = Filename + std::string(FilenameKeys::TEXT);
  std::string relative = DirectoryPath.empty() ? name : DirectoryPath + "/" + name;
  std::string reason;
  auto path = Engine::Files::ResolveInside(data, relative, &reason);
  // The empty name needs its own test: the suffix alone would still make a path that could
  // resolve.
  if (!path || Filename.empty()) {
    Engine::Log::Error("[PersistentData] {} has no usable record file '{}': {}", Describe(), relative,
                       Filename.empty() ? "the file name is empty" : reason);
    return std::nullopt;
  }
  _resolved = ResolvedPath{data, DirectoryPath, Filename, path};
  return path;
}

// The slash is there even with an empty directory, unlike in the file path: a Filename of "audio"
// gives "/audio" plus the suffix. Changing this form would lose sight of entries already stored.
std::string PersistentDataHolderBase::PreferencesKey() const {
  return DirectoryPath + "/" + Filename + std::string(FilenameKeys::TEXT);
}

std::string PersistentDataHolderBase::Describe() const {
  return Owner().Name() + " (" + std::string(TypeName()) + ")";
}

std::optional<std::string> PersistentDataHolderBase::ReadRecordText() const {
  auto path = FilePath();
  // No file gives nullopt, while an unreadable one gives an empty text, so the caller can tell a
  // first start from a damaged record.
  if (!path || !std::filesystem::exists(*path)) return std::nullopt;
  Engine::Log::Info("filepath {}", path->string());
  std::string text = Qor::QorUtils::GetTextFromFile(*path);  // "" (logged) when it cannot be read
  Engine::Log::Info("json {}", text);
  return text;
}

void PersistentDataHolderBase::KeepAsBad(const std::filesystem::path& file, const std::string& reason) const {
  auto bad = file;
  // Appended to the whole name rather than replacing the extension: "a.txt" becomes "a.txt.bad".
  bad += ".bad";
  std::error_code ec;
  // Clears an earlier bad copy, so only the latest is kept. The rename then overwrites ec, so its
  // result alone picks the message below.
  std::filesystem::remove_all(bad, ec);
  std::filesystem::rename(file, bad, ec);
  if (ec)
    Engine::Log::Error("[PersistentData] {} holds no record ({}) and could not be kept aside ({}); {} starts from "
                       "its defaults",
                       file.string(), reason, ec.message(), Describe());
  else
    Engine::Log::Error("[PersistentData] {} holds no record ({}); kept as {}, {} starts from its defaults",
                       file.string(), reason, bad.string(), Describe());
}

void PersistentDataHolderBase::LogWarnings(const std::vector<std::string>& warnings, std::string_view source) const {
  for (auto& w : warnings) Engine::Log::Warning("[PersistentData] {}: {}", source, w);
}

void PersistentDataHolderBase::WriteRecordText(std::string text) const {
  auto path = FilePath();
  // FilePath has already logged the reason; the text is dropped.
  if (!path) return;
  std::error_code ec;
  // The error code overload keeps a failed check from throwing; it counts as a missing directory
  // instead.
  if (!std::filesystem::is_directory(path->parent_path(), ec)) Qor::QorUtils::TrySetDirectory(path->parent_path());
  // Atomic and in order on the writer thread; a failure is logged there and the record in
  // memory stays as it is.
  Qor::QorUtils::WriteText(*path, std::move(text));
}

std::optional<std::string> PersistentDataHolderBase::ReadPreferencesText() const {
  auto& prefs = Engine::Preferences::Current();
  // Asked first so that an absent entry is not mistaken for a stored empty text.
  if (!prefs.HasKey(PreferencesKey())) return std::nullopt;
  return prefs.GetString(PreferencesKey());
}

void PersistentDataHolderBase::WritePreferencesText(std::string text) const {
  Engine::Preferences::Current().SetString(PreferencesKey(), std::move(text));
}

namespace Detail {

void LogHolderLoadStart() {
  Depug::LogColor(fmt::format("LoadData {}", Engine::Runtime::Current().App().IsMobilePlatform() ? "True" : "False"),
                  LogColors::Cyan);
}

void LogHolderSave(const PersistentDataHolderBase& holder) { Engine::Log::Info("SaveData {}", holder.Describe()); }

// Only logs: unlike KeepAsBad it sets nothing aside, and the entry stays as it is.
void LogUnreadablePreferences(const PersistentDataHolderBase& holder, const std::string& reason) {
  Engine::Log::Error("[PersistentData] The preferences entry {} holds no record ({}); {} starts from its defaults",
                     holder.PreferencesKey(), reason, holder.Describe());
}

}  // namespace Detail

}  // namespace Halfday
