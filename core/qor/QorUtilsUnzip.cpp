#include "core/qor/QorUtils.h"

#include "engine/files/FileSystem.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"
#include "engine/zip/ZipExtract.h"

namespace Qor {
namespace fs = std::filesystem;
namespace Log = Engine::Log;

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
    Engine::ExtractOptions options;
    options.UnsafeNames = Engine::ExtractOptions::Names::Skip;
    // Symlink entries are written as regular files holding the link text.
    options.SymlinkEntries = Engine::ExtractOptions::Symlinks::AsFile;
    options.KeepExisting = !overwrite;
    options.Sync = true;
    // Hidden beside the destination, so a listing of the folder never offers a part.
    options.TemporarySuffix = ".unzipping";
    auto reportFiles = [&](const Engine::ExtractStep& step) {
      if (step.Written && progress) progress(static_cast<int>(step.Handled), static_cast<int>(step.Total));
    };
    auto result = Engine::ExtractArchive(*zip, root, options, reportFiles);
    if (!result.Ok()) return failed(result.Error);
    Log::Info("Unzip completed.");
    return true;
  } catch (const std::exception& e) {
    return failed(e.what());
  }
}

}  // namespace Qor
