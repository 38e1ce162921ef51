/*
 * Admits a downloaded archive to the bundle cache. The size is compared first, then the hash, and
 * only a file that passes both is opened and unpacked. Unpacking goes to a sibling folder that is
 * renamed at the end, and a failure on the way returns false. The archive itself is left for the
 * caller to delete.
 */
#include "engine/content/BundleInstall.h"

#include "engine/content/Sha256.h"
#include "engine/kernel/Log.h"
#include "engine/zip/ZipExtract.h"

namespace Engine::Content {

namespace {

// Unpacks every entry below folder; false (logged) on the first refused or failed entry.
bool Unpack(const BundleInfo& b, const ZipReader& zip, const std::filesystem::path& folder) {
  ExtractResult result = ExtractArchive(zip, folder);  // refuses unsafe names and symlinks
  if (result.Ok()) return true;
  if (result.Entry.empty())
    Log::Error("Bundle '{}' refused: {}", b.Name, result.Error);
  else if (result.Fault == ExtractFault::Refused)
    Log::Error("Bundle '{}' refused: the entry '{}' {}", b.Name, result.Entry, result.Error);
  else
    Log::Error("Bundle '{}' refused: the entry '{}' cannot be unpacked: {}", b.Name, result.Entry, result.Error);
  return false;
}

}  // namespace

bool InstallBundle(const BundleInfo& b, const std::filesystem::path& zipFile, const std::filesystem::path& folder) {
  std::error_code ec;
  auto size = std::filesystem::file_size(zipFile, ec);
  // ec is tested first, because file_size returns a huge value on failure; the log shows that case
  // as -1.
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
  // += extends the last path component, "menus" to "menus.partial", so the rename stays within one
  // parent folder.
  partial += ".partial";
  // Leftovers of an interrupted install would otherwise end up in the new bundle.
  std::filesystem::remove_all(partial, ec);
  std::filesystem::create_directories(partial, ec);
  bool ok = !ec && Unpack(b, *zip, partial);
  if (ok) {
    // A directory cannot be renamed over one that has content, so the old copy goes first.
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
