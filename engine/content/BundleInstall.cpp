#include "engine/content/BundleInstall.h"

#include "engine/content/Sha256.h"
#include "engine/kernel/Log.h"

namespace Engine::Content {

bool InstallBundle(const BundleInfo& b, const std::filesystem::path& zip, const std::filesystem::path& folder) {
  std::error_code ec;
  auto size = std::filesystem::file_size(zip, ec);
  if (ec || static_cast<long long>(size) != b.Size) {
    Log::Error("Bundle '{}' refused: {} bytes where the catalog says {}", b.Name, ec ? -1 : static_cast<long long>(size),
               b.Size);
    return false;
  }
  auto hash = Sha256::OfFile(zip);
  if (!hash || *hash != b.Sha256) {
    Log::Error("Bundle '{}' refused: its SHA-256 does not match the catalog", b.Name);
    return false;
  }
  (void)folder;
  Log::Error("Bundle '{}' cannot be unpacked yet", b.Name);
  return false;
}

}  // namespace Engine::Content
