#pragma once
// Checking and unpacking a downloaded pack zip. Both run on a worker thread. Entry names are
// outside input: an entry whose destination leaves the target folder, or a symlink entry, is
// skipped with a warning. A damaged archive (unreadable directory, bad entry data or CRC) is
// told apart from a failure to write, because only the first means the zip must be fetched
// again.
#include <atomic>
#include <filesystem>
#include <string>

namespace Engine {
class EarlyExtraction;
}

namespace Halfday::DownloadVideo {

// The zip opens as an archive and its entries can be counted.
bool VerifyZip(const std::filesystem::path& zipPath);

enum class ExtractResult { Success, CorruptArchive, WriteFailed };

struct ExtractOutcome {
  ExtractResult Result = ExtractResult::Success;
  std::string Error;
};

// Extracts every entry into target (created when missing), replacing existing files; each file
// is written under a temporary name and renamed once complete. fraction goes from 0 to 1 as
// entries are handled. The zip itself is left in place. early: entries staged while the zip
// arrived, taken where the central directory agrees with them.
ExtractOutcome ExtractZip(const std::filesystem::path& zipPath, const std::filesystem::path& target,
                          std::atomic<double>& fraction, Engine::EarlyExtraction* early = nullptr);

}  // namespace Halfday::DownloadVideo
