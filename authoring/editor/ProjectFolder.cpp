/*
 * Lists a project folder's videos and brings outside files into it. An import asks ImportTarget
 * for the destination, then has CopyIntoProject fill it. Failures come back as false or nullopt,
 * with the reason in the caller's string if one was given.
 */
#include "authoring/editor/ProjectFolder.h"

#include "engine/files/AtomicFile.h"
#include "engine/files/FileSystem.h"
#include "engine/kernel/Log.h"

#include <algorithm>
#include <cctype>

namespace Halfday::Editor {

namespace {

bool IsMp4(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char can hold for bytes above 127.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".mp4";
}

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

bool ListVideoFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files,
                    std::string* error) {
  std::vector<Engine::Files::DirectoryEntry> entries;
  if (!Engine::Files::ListDirectory(folder, entries, {.Recursive = true}, error)) return false;
  // Cleared only after the listing succeeds, so a failure here leaves the caller's list alone.
  files.clear();
  for (const auto& entry : entries)
    if (entry.IsFile && IsMp4(entry.Path)) files.push_back(entry.Path);
  std::sort(files.begin(), files.end());
  return true;
}

std::optional<std::filesystem::path> ImportTarget(const std::filesystem::path& folder, const std::string& chosen,
                                                  std::string* error) {
  // Only the last part counts: "/videos/a.mp4" gives "a.mp4", while "/videos/" gives an empty
  // name.
  const std::string name = std::filesystem::path(chosen).filename().string();
  if (name.empty() || name == "." || name == "..") {
    Fail(error, "'" + chosen + "' names no file to import");
    return std::nullopt;
  }
  return folder / name;
}

bool CopyIntoProject(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error) {
  const std::int64_t size = Engine::Files::SizeOf(from);
  if (size < 0) return Fail(error, "cannot import " + from.string() + ": not a readable file");
  if (!Engine::Files::CreateDirectories(to.parent_path(), error)) return false;
  // For clip.mp4 this is .clip.mp4.import in the same folder: the rename need not cross
  // filesystems, and the .import ending keeps ListVideoFiles from listing it.
  const std::filesystem::path part = to.parent_path() / ("." + to.filename().string() + ".import");
  Engine::Files::RemoveQuietly(part);
  std::string reason;
  if (!Engine::Files::CopyRangeSynced(from, part, 0, static_cast<std::uint64_t>(size), &reason)) {
    Engine::Files::RemoveQuietly(part);
    return Fail(error, "cannot import " + from.string() + " into " + to.string() + ": " + reason);
  }
  // Asked before the rename, after which the target exists either way.
  const bool overwriting = Engine::Files::Exists(to);
  std::error_code ec;
  std::filesystem::rename(part, to, ec);
  if (ec) {
    Engine::Files::RemoveQuietly(part);
    return Fail(error, "cannot import " + from.string() + " into " + to.string() + ": " + ec.message());
  }
  // The folder is synced because the new name is recorded there, not in the file's data.
  Engine::Files::SyncFolder(to.parent_path());
  if (overwriting) Engine::Log::Warning("Import overwrote the project file {}", to.string());
  return true;
}

}  // namespace Halfday::Editor
