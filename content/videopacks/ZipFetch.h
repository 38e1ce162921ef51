#pragma once
// The ranged parallel fetch of one pack zip. A few workers (cooperative tasks on the main
// thread) take runs of consecutive 5 MiB chunks, fetch each run with a Range request into the
// worker's temp file, and merge it into the zip at its offset on a worker thread; the chunk
// bitmap (".meta") records the merged chunks so that an interrupted fetch resumes.
//
// A run is accepted only when the answer is exactly what was asked: 206 with the requested
// Content-Range and that many bytes, or 200 with the whole file when the zip is one chunk;
// never an encoded body. The zip is synced before the bitmap that records its bytes, and the
// bitmap exists from the moment the empty zip is created, so a zip with a ".meta" is never
// complete. The first worker that fails cancels its siblings; the fetch reports only once
// every worker and merge has ended, so nothing writes into the zip after it returns.
#include "engine/http/HttpClient.h"
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/Task.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace Halfday::DownloadVideo {

inline constexpr int MAX_CHUNK_MULTIPLIER = 10;
inline constexpr double WATCHDOG_TIMEOUT = 8.0;
inline constexpr int MAX_RETRY = 3;

struct FetchSettings {
  int maxConcurrentDownloads = 3;
  int retryDelaySeconds = 5;
  int internetCheckIntervalSeconds = 2;
  int maxRetryPerFile = 999;
  bool autoWaitForInternet = true;
};

struct FetchServices {
  Engine::HttpClient* http = nullptr;  // outlives the fetch
  std::shared_ptr<std::mutex> fileWriteLock = std::make_shared<std::mutex>();
  std::function<void(const std::string&)> onStatus;  // status texts ("Waiting for internet...")
};

// fetched bytes of this zip, its size
using FetchProgress = std::function<void(std::uint64_t, std::uint64_t)>;

// Why a fetch failed; cancellation is OperationCanceledException instead.
class FetchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether a ranged answer is exactly the bytes asked for: 206 with the requested Content-Range
// (naming the file's size when it names one) and that many body bytes, or 200 with the whole
// file where a whole answer is allowed (a file of one chunk, asked from its start); never an
// encoded body. Nothing when it is; otherwise why not.
std::optional<std::string> CheckRangedAnswer(long status, const Engine::HttpHeaders& headers, std::int64_t bodyLength,
                                             std::int64_t startByte, std::int64_t endByte, std::int64_t fileSize,
                                             bool wholeFileAllowed);

// The size from a HEAD request (30 s; up to 3 tries 1 s apart while Content-Length is missing).
Engine::Task<std::int64_t> GetRemoteFileSize(Engine::HttpClient& http, std::string url, Engine::CancellationToken token);

// Fetches url into savePath. expectedSize above 0 must equal the server's size, otherwise the
// fetch fails before any byte is fetched. Throws FetchError or OperationCanceledException.
Engine::Task<void> FetchZip(std::string url, std::filesystem::path savePath, std::int64_t expectedSize,
                            FetchProgress onProgress, Engine::CancellationToken token, FetchSettings settings,
                            FetchServices services);

bool HasInternetConnection();
Engine::Task<void> WaitForInternetAsync(Engine::CancellationToken token, int intervalSeconds,
                                        std::function<void(const std::string&)> onStatus);

}  // namespace Halfday::DownloadVideo
