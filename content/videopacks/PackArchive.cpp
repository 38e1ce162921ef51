/*
 * Opens pack zips, either to see whether they are readable or to unpack them, and turns engine
 * faults into results the caller can branch on. VerifyZip reads no entry data, so damage there
 * shows up only in ExtractZip.
 */
#include "content/videopacks/PackArchive.h"

#include "engine/files/FileSystem.h"
#include "engine/zip/EarlyExtraction.h"
#include "engine/zip/ZipExtract.h"

#include <algorithm>

namespace Halfday::DownloadVideo {

bool VerifyZip(const std::filesystem::path& zipPath) {
  std::string error;
  auto reader = Engine::ZipReader::Open(zipPath, &error);
  if (!reader) return false;
  (void)reader->EntryCount();
  return true;
}

ExtractOutcome ExtractZip(const std::filesystem::path& zipPath, const std::filesystem::path& target,
                          std::atomic<double>& fraction, Engine::EarlyExtraction* early) {
  fraction = 0;
  std::string error;
  if (!Engine::Files::CreateDirectories(target, &error)) return {ExtractResult::WriteFailed, error};
  auto reader = Engine::ZipReader::Open(zipPath, &error);
  if (!reader) return {ExtractResult::CorruptArchive, error};
  Engine::ExtractOptions options;
  options.UnsafeNames = Engine::ExtractOptions::Names::Skip;
  options.SymlinkEntries = Engine::ExtractOptions::Symlinks::Skip;
  // The callback keeps the raw pointer, so early must outlive the ExtractArchive call below.
  if (early)
    options.Staged = [early](const Engine::ZipReader& zip, const Engine::ZipEntry& entry) {
      return early->Staged(zip, entry);
    };
  auto report = [&](const Engine::ExtractStep& step) {
    // A Total of 0 divides by 1 instead of by zero; 3 handled of 4 stores 0.75.
    fraction = static_cast<double>(step.Handled) / static_cast<double>(std::max<std::uint64_t>(1, step.Total));
  };
  Engine::ExtractResult result = Engine::ExtractArchive(*reader, target, options, report);
  if (result.Fault == Engine::ExtractFault::Archive) return {ExtractResult::CorruptArchive, result.Error};
  if (!result.Ok()) return {ExtractResult::WriteFailed, result.Error};
  // Set outright so that success reads 1 even when no step was reported.
  fraction = 1.0;
  return {};
}

}  // namespace Halfday::DownloadVideo
