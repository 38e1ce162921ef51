#include "engine/content/BundleInstall.h"

#include "engine/content/Sha256.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"
#include "engine/zip/ZipReader.h"

namespace Engine::Content {

namespace {

// Unpacks every entry below folder; false (logged) on the first refused or failed entry.
bool Unpack(const BundleInfo& b, const ZipReader& zip, const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::uint64_t i = 0; i < zip.EntryCount(); ++i) {
    std::string error;
    auto entry = zip.Entry(i, &error);
    if (!entry) {
      Log::Error("Bundle '{}' refused: {}", b.Name, error);
      return false;
    }
    if (entry->IsSymlink) {
      Log::Error("Bundle '{}' refused: the entry '{}' is a symbolic link", b.Name, entry->Name);
      return false;
    }
    auto target = Files::ResolveInside(folder, entry->Name, &error);
    if (!target) {
      Log::Error("Bundle '{}' refused: the entry '{}' {}", b.Name, entry->Name, error);
      return false;
    }
    if (entry->IsDirectory) {
      std::filesystem::create_directories(*target, ec);
    } else {
      std::filesystem::create_directories(target->parent_path(), ec);
      if (!ec && !zip.ExtractTo(i, *target, &error)) {
        Log::Error("Bundle '{}' refused: the entry '{}' cannot be unpacked: {}", b.Name, entry->Name, error);
        return false;
      }
    }
    if (ec) {
      Log::Error("Bundle '{}': cannot create {}: {}", b.Name, target->string(), ec.message());
      return false;
    }
  }
  return true;
}

}  // namespace

bool InstallBundle(const BundleInfo& b, const std::filesystem::path& zipFile, const std::filesystem::path& folder) {
  std::error_code ec;
  auto size = std::filesystem::file_size(zipFile, ec);
  if (ec || static_cast<long long>(size) != b.Size) {
    Log::Error("Bundle '{}' refused: {} bytes where the catalog says {}", b.Name,
               ec ? -1 : static_cast<long long>(size), b.Size);
    return false;
  }
  auto hash = Sha256::OfFile(zipFile);
  if (!hash || *hash != b.Sha256) {
    Log::Error("Bundle '{}' refused: its SHA-256 does not match the catalog", b.Name);
    return false;
  }
  std::string error;
  auto zip = ZipReader::Open(zipFile, &error);
  if (!zip) {
    Log::Error("Bundle '{}' refused: {}", b.Name, error);
    return false;
  }
  // Unpacked beside the final folder and renamed, so a cached bundle is always whole.
  auto partial = folder;
  partial += ".partial";
  std::filesystem::remove_all(partial, ec);
  std::filesystem::create_directories(partial, ec);
  bool ok = !ec && Unpack(b, *zip, partial);
  if (ok) {
    std::filesystem::remove_all(folder, ec);
    std::filesystem::rename(partial, folder, ec);
    if (ec) {
      Log::Error("Bundle '{}': cannot put {} in place: {}", b.Name, folder.string(), ec.message());
      ok = false;
    }
  }
  if (!ok) std::filesystem::remove_all(partial, ec);
  return ok;
}

}  // namespace Engine::Content
