/*
 * Walks a folder tree and turns its files into a text list, held in preview until it is saved.
 * Generate parses the extension filter, builds the list and replaces preview only on success.
 * SaveToPath writes whatever preview holds and refuses an empty one, so a Generate that matched no
 * file leaves nothing to save. Filter entries and file types are both lower-cased, which makes the
 * match ignore case.
 */
#include "authoring/data/FileNameList.h"

#include "authoring/common/CsvText.h"
#include "engine/files/AtomicFile.h"
#include "engine/files/FileSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace Halfday {

namespace {

std::string Lower(std::string text) {
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast.
  for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Brings a type to the form path::extension() gives, in lower case: "PNG" and ".png" both become
// ".png".
std::optional<std::string> FileNameList::NormalizeExt(std::string_view text) {
  auto trimmed = Csv::Trim(text);
  if (trimmed.empty()) return std::nullopt;
  std::string ext = Lower(std::string(trimmed));
  if (ext.front() != '.') ext.insert(ext.begin(), '.');
  return ext;
}

// Nullopt means no filter, while a list restricts even when it is empty. For "png; .JPG" the
// semicolon flushes ".png", the space flushes an empty piece that adds nothing, and the end
// flushes ".jpg".
std::optional<std::vector<std::string>> FileNameList::ParseExtensions(std::string_view text) {
  if (Csv::Trim(text).empty()) return std::nullopt;
  std::vector<std::string> types;
  std::string piece;
  auto flush = [&] {
    if (auto ext = NormalizeExt(piece)) types.push_back(*ext);
    piece.clear();
  };
  for (char c : text) {
    if (c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c))) flush();
    else piece += c;
  }
  // The last piece has no separator behind it, so it is flushed here.
  flush();
  return types;
}

std::size_t FileNameList::CountLines(std::string_view text) {
  if (text.empty()) return 0;
  const auto feeds = std::size_t(std::count(text.begin(), text.end(), '\n'));
  // A last line without a line feed still counts: "a\nb" has one feed and two lines, "a\nb\n" two
  // feeds and two lines.
  return feeds + (text.back() == '\n' ? 0 : 1);
}

std::optional<std::string> FileNameList::BuildFileNameList(const std::optional<std::vector<std::string>>& allowed) {
  if (Csv::Trim(rootPath).empty()) {
    _report.Error("rootPath is null or empty.");
    return std::nullopt;
  }
  const std::filesystem::path root(rootPath);
  if (!Engine::Files::IsDirectory(root)) {
    _report.Error("Directory not found: " + rootPath);
    return std::nullopt;
  }
  std::vector<Engine::Files::DirectoryEntry> entries;
  std::string why;
  if (!Engine::Files::ListDirectory(root, entries, {.Recursive = true}, &why)) {
    _report.Error(why);
    return std::nullopt;
  }
  std::string list;
  for (const auto& entry : entries) {
    if (entry.IsDirectory) continue;
    const std::string type = Lower(entry.Path.extension().string());
    // These are left out even when the filter names them.
    if (type == ".meta") continue;
    if (ignoreHiddenAndSystem) {
      std::error_code ec;
      // symlink_status does not follow links, so a link to a file is not regular here. With the
      // error code a failed query does not throw; the file is passed over.
      const bool regular = std::filesystem::symlink_status(entry.Path, ec).type() == std::filesystem::file_type::regular;
      if (!regular || entry.Path.filename().string().starts_with(".")) continue;
    } else if (!entry.IsFile) {
      continue;
    }
    // Under a filter, a file without an extension is left out.
    if (allowed && (type.empty() || std::find(allowed->begin(), allowed->end(), type) == allowed->end())) continue;
    std::filesystem::path line = namesOnly ? entry.Path.filename() : entry.Path.lexically_relative(root);
    // Only the last extension goes: "a.tar.gz" becomes "a.tar".
    if (!includeExtension) line.replace_extension();
    list += line.generic_string() + "\n";
  }
  return list;
}

bool FileNameList::Generate() {
  auto list = BuildFileNameList(ParseExtensions(extensionsCsv));
  if (!list) return false;
  preview = std::move(*list);
  _report.Log(fmt::format("[FileNameList] Generated {} lines.", CountLines(preview)));
  return true;
}

bool FileNameList::SaveToPath(const std::filesystem::path& path) {
  if (preview.empty()) {
    _report.Warning("[FileNameList] Preview is empty. Generate first.");
    return false;
  }
  std::string why;
  if ((path.has_parent_path() && !Engine::Files::CreateDirectories(path.parent_path(), &why)) ||
      !Engine::Files::ReplaceFile(path, preview, &why)) {
    _report.Error(why);
    return false;
  }
  _report.Log("[FileNameList] Saved: " + path.string());
  return true;
}

}  // namespace Halfday
