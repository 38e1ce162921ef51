#pragma once
// Bytes free on the file system that holds the application's data folder, or -1 when that
// cannot be told. Two callers use it: the video pack download (quietly) and the older
// downloader's disk popup (which logs the failure).
#include <cstdint>

namespace Halfday {

namespace DownloadVideo {
class StorageChecker {
 public:
  static std::int64_t GetAvailableStorage();
};
}  // namespace DownloadVideo

class StorageChecker {
 public:
  // Logs "Android storage check failed: " and the reason on failure.
  static std::int64_t GetAvailableStorage();
};

}  // namespace Halfday
