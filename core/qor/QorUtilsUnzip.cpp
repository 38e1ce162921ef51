#include "core/qor/QorUtils.h"

#include "engine/files/FileSystem.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"
#include "engine/zip/ZipReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace Qor {
namespace fs = std::filesystem;
namespace Log = Engine::Log;

namespace {

// Beside the destination, hidden, so a listing of the folder never offers a part.
fs::path PartName(const fs::path& destination) {
  return destination.parent_path() / ("." + destination.filename().string() + ".unzipping");
}

bool ExistsOrIsLink(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Extracts one file entry; false with a message, and no part file left, on failure.
bool ExtractEntry(const Engine::ZipReader& zip, std::uint64_t index, const fs::path& destination, std::string& error) {
  fs::path part = PartName(destination);
  std::error_code ec;
  bool ok = zip.ExtractTo(index, part, &error, /*sync=*/true);
  if (ok && std::rename(part.c_str(), destination.c_str()) != 0) {
    error = "cannot rename " + part.string() + " to " + destination.string() + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) fs::remove(part, ec);
  return ok;
}

}  // namespace

bool QorUtils::UnzipFile(const fs::path& zipPath, const fs::path& target, bool overwrite,
                         const UnzipProgress& progress) {
  if (zipPath.empty() || target.empty()) {
    Log::Error("Zip path or output directory is empty.");
    return false;
  }
  if (!Engine::Files::IsFile(zipPath)) {
    Log::Error("Zip file not found: " + zipPath.string());
    return false;
  }
  auto failed = [](const std::string& why) {
    Log::Error("Unzip failed: " + why);
    return false;
  };
  try {
    // Normalised without trailing separators, so every destination is compared against the
    // same components however the folder was written.
    const fs::path root = Engine::Files::NormalizeFolder(target);
    std::string error;
    if (!Engine::Files::CreateDirectories(root, &error)) return failed(error);
    auto zip = Engine::ZipReader::Open(zipPath, &error);
    if (!zip) return failed(error);
    const int total = static_cast<int>(zip->EntryCount());

    for (std::uint64_t index = 0; index < zip->EntryCount(); ++index) {
      const int handled = static_cast<int>(index) + 1;
      auto entry = zip->Entry(index, &error);
      if (!entry) return failed(error);
      if (entry->Name.empty()) continue;

      auto destination = Engine::Files::ResolveInside(root, entry->Name);
      // A file cannot take the target folder's own place.
      if (!destination || (!entry->IsDirectory && *destination == root)) {
        Log::Warning("Skipping suspicious entry: " + entry->Name);
        continue;
      }
      if (entry->IsDirectory) {
        if (!Engine::Files::CreateDirectories(*destination, &error)) return failed(error);
        continue;
      }
      if (!Engine::Files::CreateDirectories(destination->parent_path(), &error)) return failed(error);
      if (!overwrite && ExistsOrIsLink(*destination)) continue;
      // Symlink entries are written as regular files holding the link text.
      if (!ExtractEntry(*zip, index, *destination, error)) return failed(error);
      if (progress) progress(handled, total);
    }
    Log::Info("Unzip completed.");
    return true;
  } catch (const std::exception& e) {
    return failed(e.what());
  }
}

}  // namespace Qor
