/*
 * Downloads one zip in parallel byte ranges and resumes it after an interruption. FetchZip asks
 * the server for the size, loads or restarts the chunk bitmap, queues the chunks still to fetch
 * and runs the workers over one shared FetchState. A worker takes a run of neighbouring chunks,
 * downloads it into its own temp file, then has a job merge it into the zip and record it, in that
 * order, so a recorded chunk is already in the zip. The first failure cancels the shared token,
 * which stops the other workers. The bitmap goes last, so its presence marks a fetch that has not
 * finished.
 */
#include "content/videopacks/ZipFetch.h"

#include "content/videopacks/ChunkProgress.h"
#include "content/videopacks/PackPaths.h"
#include "engine/files/FileSystem.h"
#include "engine/http/ContentRange.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/net/NetworkReachability.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace Halfday::DownloadVideo {

using Engine::CancellationToken;
using Engine::HttpRequest;
using Engine::Task;

namespace {

constexpr std::chrono::milliseconds kHeadTimeout{30000};
// One request may carry a run of several chunks, hence more time than for a HEAD. A transfer that
// stops receiving bytes is the watchdog's business in Attempt.
constexpr std::chrono::milliseconds kRangeTimeout{120000};

// Aborts a request still in flight when its attempt ends (a cancellation included) and waits
// for the transfer thread to let go of its file, so the next attempt may reuse the name.
struct RequestGuard {
  HttpRequest request;
  ~RequestGuard() {
    if (request.IsValid() && !request.IsDone()) {
      request.Abort();
      request.Wait(std::chrono::seconds(5));
    }
  }
};

// Runs before each attempt and on each way out of RunWorker, so bytes left by an earlier run are
// not taken for the new one.
void RemoveWorkerTemp(const std::filesystem::path& temp) {
  Engine::Files::RemoveQuietly(temp);
  Engine::Files::RemoveQuietly(temp.string() + ".part");
}

// Held through a shared_ptr by FetchZip, the workers and the merge jobs, so it lives until the
// last of them lets go. Merge jobs run on other threads and touch completedChunks under its lock;
// they must stay away from the byte counts and firstError, which have none.
struct FetchState {
  std::string url;
  std::filesystem::path savePath;
  std::filesystem::path metaPath;
  std::int64_t size = 0;
  FetchSettings settings;
  FetchServices services;
  FetchProgress onProgress;
  Engine::CancellationTokenSource cancel;  // cancelled by the outer token or the first failure

  std::mutex pendingLock;
  std::vector<int> pending;
  std::mutex chunksLock;  // completedChunks and the bitmap file
  std::set<int> completedChunks;
  std::int64_t recordedBytes = 0;  // main thread
  // One slot per worker, for the bytes of its current run. The slot returns to 0 when an attempt
  // fails or when the run moves into recordedBytes.
  std::vector<std::int64_t> activeBytes;
  std::optional<std::string> firstError;

  // The sum is capped, so progress never passes 100 %: with a size of 100, 60 recorded and 30 and
  // 20 active, it reports 100 and not 110.
  void Report() const {
    std::int64_t total = recordedBytes;
    for (auto b : activeBytes) total += b;
    if (onProgress) onProgress(static_cast<std::uint64_t>(std::min(total, size)), static_cast<std::uint64_t>(size));
  }
  void Status(const std::string& text) const {
    if (services.onStatus) services.onStatus(text);
  }
};

struct MergeRun {
  std::filesystem::path temp;
  std::int64_t startByte = 0;
  std::int64_t length = 0;
  std::vector<int> chunks;
};

// Worker thread: copies the temp file into the zip at its offset, syncs the zip, then records
// the run in the bitmap. Empty on success, else the error.
std::string MergeAndRecord(FetchState& state, const MergeRun& run) {
  {
    // The mutex comes from the caller's services and must be set. The block releases it before the
    // temp file is deleted and the bitmap saved, so another merge need not wait for those.
    std::lock_guard writeLock(*state.services.fileWriteLock);
    std::string error;
    if (!Engine::Files::CopyRangeSynced(run.temp, state.savePath, static_cast<std::uint64_t>(run.startByte),
                                        static_cast<std::uint64_t>(run.length), &error))
      return fmt::format("merge into {} failed: {}", state.savePath.string(), error);
  }
  // Freeing a run of up to 50 MiB takes a while on some file systems: not on the main thread.
  RemoveWorkerTemp(run.temp);
  // Held over both the inserts and the save: bitmap files are written one at a time, and a later
  // one never lacks chunks that an earlier one had.
  std::lock_guard chunksLock(state.chunksLock);
  for (int c : run.chunks) state.completedChunks.insert(c);
  std::string error;
  if (!SaveChunkProgress(state.metaPath, state.completedChunks, &error)) return error;
  return {};
}

// Failed may be tried again by RunWorker; Permanent ends the whole fetch at once.
enum class AttemptEnd { Success, Failed, Permanent };

struct AttemptResult {
  AttemptEnd end = AttemptEnd::Failed;
  std::string error;
};

// The answer is exactly the bytes asked for.
std::optional<std::string> CheckAnswer(const FetchState& state, const Engine::HttpResponse& r, std::int64_t startByte,
                                       std::int64_t endByte, const std::filesystem::path& temp) {
  // Measured on the file itself, so a body that was cut short shows up whatever the headers say.
  const std::int64_t length = Engine::Files::SizeOf(temp);
  if (length < 0) return std::string("no temp file");
  return CheckRangedAnswer(r.StatusCode, r.Headers, length, startByte, endByte, state.size,
                           state.size <= BASE_CHUNK_SIZE);
}

// A 404 or 403 will not get better by asking again. 408 (timeout) and 429 (too many requests) may,
// and so may the 5xx codes, so these are retried.
bool IsPermanentStatus(long status) { return status >= 400 && status < 500 && status != 408 && status != 429; }

// Fetches startByte to endByte, both included, into temp and reports how it went; whether to retry
// is left to RunWorker. requestTime must outlive the attempt: it gathers the seconds the transfer
// took, from which the next run's length is chosen.
Task<AttemptResult> Attempt(std::shared_ptr<FetchState> state, int w, std::filesystem::path temp,
                            std::int64_t startByte, std::int64_t endByte, double* requestTime) {
  CancellationToken token = state->cancel.Token();
  Engine::HttpRequestOptions options;
  options.Url = state->url;
  // Range ends are inclusive: 0-99 asks for 100 bytes. Without "identity" the server might
  // compress the body, which CheckRangedAnswer refuses.
  options.Headers = {{"Range", fmt::format("bytes={}-{}", startByte, endByte)}, {"Accept-Encoding", "identity"}};
  options.Timeout = kRangeTimeout;
  options.File = temp;
  options.SyncFile = false;  // merged and deleted right after; the zip is synced instead
  options.Token = token;
  // The guard owns the request, so an exception at the await below aborts the transfer before
  // RunWorker deletes its temp file.
  RequestGuard guard{state->services.http->Send(std::move(options))};
  HttpRequest& request = guard.request;
  double watchdog = 0;
  std::int64_t lastBytes = 0;
  bool ignoredRange = false;
  bool stalled = false;
  *requestTime = 0;
  // Captures this coroutine's locals by reference, which works because they stay alive while the
  // transfer is awaited.
  auto watch = [&] {
    if (ignoredRange || stalled) return;  // aborted: only its end is awaited
    const double dt = Engine::Runtime::Current().Time().DeltaTime;
    *requestTime += dt;
    // The status is known before the body has arrived, so aborting here avoids downloading the
    // whole file for the sake of one run.
    if (request.StatusCode() == 200 && state->size > BASE_CHUNK_SIZE) {
      Engine::Log::Warning("[Worker {}] Server ignored Range header! Aborting.", w);
      ignoredRange = true;
      request.Abort();
      return;
    }
    const std::int64_t bytes = request.DownloadedBytes();
    if (bytes != lastBytes) {
      // Any new byte restarts the clock: a slow transfer goes on, and only one that stands still
      // for WATCHDOG_TIMEOUT is aborted.
      watchdog = 0;
      lastBytes = bytes;
    } else {
      watchdog += dt;
      if (watchdog >= WATCHDOG_TIMEOUT) {
        stalled = true;
        request.Abort();
        return;
      }
    }
    state->activeBytes[w] = bytes;
    state->Report();
  };
  auto transfer = request.Watching(watch);
  const Engine::HttpResponse response = co_await transfer;
  // The flags are tested before the response, because after an abort the response would not tell
  // the real cause.
  if (ignoredRange) co_return AttemptResult{AttemptEnd::Failed, "the server ignored the Range header"};
  if (stalled) co_return AttemptResult{AttemptEnd::Failed, "no bytes received for 8 s"};
  // A request can end before watch has seen its status, so the same test is made once more on the
  // final answer.
  if (response.StatusCode == 200 && state->size > BASE_CHUNK_SIZE) {
    Engine::Log::Warning("[Worker {}] Server ignored Range header! Aborting.", w);
    co_return AttemptResult{AttemptEnd::Failed, "the server ignored the Range header"};
  }
  if (!response.Succeeded()) {
    if (response.Outcome == Engine::HttpOutcome::HttpError && IsPermanentStatus(response.StatusCode))
      co_return AttemptResult{AttemptEnd::Permanent, fmt::format("HTTP {}", response.StatusCode)};
    co_return AttemptResult{AttemptEnd::Failed, response.ErrorText()};
  }
  // A transfer can succeed and still bring other bytes than those asked for; merged, they would be
  // recorded as done and not fetched again.
  if (auto wrong = CheckAnswer(*state, response, startByte, endByte, temp))
    co_return AttemptResult{AttemptEnd::Failed, *wrong};
  co_return AttemptResult{AttemptEnd::Success, {}};
}

// Takes the next run of consecutive pending chunks, at most `most` long.
std::vector<int> TakeRun(FetchState& state, int most) {
  std::lock_guard lock(state.pendingLock);
  std::vector<int> run;
  if (state.pending.empty()) return run;
  std::sort(state.pending.begin(), state.pending.end());
  run.push_back(state.pending.front());
  state.pending.erase(state.pending.begin());
  // With 3, 4, 5 and 9 pending and most at 2, the run is 3, 4. The next call, with most at 4,
  // takes only 5, since 9 does not follow it.
  while (static_cast<int>(run.size()) < most && !state.pending.empty() && state.pending.front() == run.back() + 1) {
    run.push_back(state.pending.front());
    state.pending.erase(state.pending.begin());
  }
  return run;
}

// Takes, fetches and merges runs until nothing is pending. A run that fails for good is not put
// back in the queue, because its error ends the whole fetch. The temp name contains the worker's
// number, so w must be unique among the running workers.
Task<void> RunWorker(std::shared_ptr<FetchState> state, int w) {
  const std::filesystem::path temp = WorkerTempPathOf(state->savePath, w);
  const FetchSettings& settings = state->settings;
  CancellationToken token = state->cancel.Token();
  // Chunks per request. A success in under 4 s doubles it (2, then 4) up to MAX_CHUNK_MULTIPLIER;
  // a failure halves it, down to 1.
  int multiplier = 2;
  try {
    while (true) {
      token.ThrowIfCancellationRequested();
      std::vector<int> run = TakeRun(*state, multiplier);
      if (run.empty()) break;
      const std::int64_t startByte = ChunkFirstByte(run.front());
      const std::int64_t endByte = ChunkLastByte(run.back(), state->size);
      int retryCount = 0;
      while (true) {
        token.ThrowIfCancellationRequested();
        // Waiting here, before the request, costs none of the retries.
        if (settings.autoWaitForInternet && !HasInternetConnection()) {
          state->Status("Waiting for internet...");
          Task<void> wait = WaitForInternetAsync(token, settings.internetCheckIntervalSeconds, state->services.onStatus);
          co_await wait;
        }
        RemoveWorkerTemp(temp);
        double requestTime = 0;
        Task<AttemptResult> attempt = Attempt(state, w, temp, startByte, endByte, &requestTime);
        AttemptResult result = co_await attempt;
        if (result.end == AttemptEnd::Success) {
          auto merge = std::make_shared<MergeRun>();
          merge->temp = temp;
          merge->startByte = startByte;
          merge->length = endByte - startByte + 1;
          merge->chunks = run;
          // The job holds its own references to the state and the run, so both stay valid even if
          // this coroutine ends first.
          auto job = Engine::Runtime::Current().RunOnWorker([state, merge] { return MergeAndRecord(*state, *merge); });
          std::string error = co_await job;
          RemoveWorkerTemp(temp);
          // A failed merge or bitmap save is not retried: it ends the fetch.
          if (!error.empty()) throw FetchError(error);
          // No await stands between these three lines, so no report counts the run twice or leaves
          // it out.
          state->recordedBytes += endByte - startByte + 1;
          state->activeBytes[w] = 0;
          state->Report();
          if (requestTime < 4.0 && multiplier < MAX_CHUNK_MULTIPLIER)
            multiplier = std::min(2 * multiplier, MAX_CHUNK_MULTIPLIER);
          break;
        }
        state->activeBytes[w] = 0;
        ++retryCount;
        // Affects only the next run; the retry asks for the same bytes again.
        multiplier = std::max(1, multiplier / 2);
        if (result.end == AttemptEnd::Permanent) throw FetchError("Failed chunk batch: " + result.error);
        // The count starts anew with each run. With a limit of 3, two failures are followed by a
        // wait and the third throws.
        if (retryCount >= settings.maxRetryPerFile)
          throw FetchError("Failed chunk batch after retries: " + result.error);
        if (HasInternetConnection() || !settings.autoWaitForInternet)
          co_await Engine::Delay(static_cast<double>(settings.retryDelaySeconds), token);
        else {
          Task<void> wait = WaitForInternetAsync(token, settings.internetCheckIntervalSeconds, state->services.onStatus);
          co_await wait;
        }
      }
    }
  } catch (const Engine::OperationCanceledException&) {
    // A cancellation is not noted in firstError, so the failure that caused it stays the one
    // reported.
    RemoveWorkerTemp(temp);
    throw;
  } catch (const std::exception& e) {
    RemoveWorkerTemp(temp);
    // Noted before the cancel, and only if none is there yet: later failures are mostly
    // consequences of the first.
    if (!state->firstError) state->firstError = e.what();
    state->cancel.Cancel();
    throw;
  }
  RemoveWorkerTemp(temp);
}

// Worker thread: creates the empty zip after an empty bitmap, so that it never looks complete
// (a crash in between leaves a bitmap without a zip, which reads as nothing fetched). Empty on
// success, else the error.
std::string StartEmptyZip(const std::filesystem::path& zip, const std::filesystem::path& meta) {
  std::string error;
  if (!SaveChunkProgress(meta, {}, &error)) return error;
  if (!Engine::Files::CreateEmpty(zip, &error)) return error;
  return {};
}

}  // namespace

bool HasInternetConnection() { return Engine::Network::IsReachable(); }

// Tests the connection first, so it returns without delay when already online, but still reports
// "Internet restored". A negative interval counts as 0.
Task<void> WaitForInternetAsync(CancellationToken token, int intervalSeconds,
                                std::function<void(const std::string&)> onStatus) {
  while (!HasInternetConnection()) {
    token.ThrowIfCancellationRequested();
    co_await Engine::Delay(static_cast<double>(std::max(0, intervalSeconds)), token);
  }
  if (onStatus) onStatus("Internet restored");
}

// Nothing means the body may be merged; otherwise the text says why not. For bytes 0-99 of a
// 250-byte file, a 206 with "bytes 0-99/250" and 100 bytes passes, while a total of 300 or a body
// of 90 bytes is refused. A negative Total is not compared.
std::optional<std::string> CheckRangedAnswer(long status, const Engine::HttpHeaders& headers, std::int64_t bodyLength,
                                             std::int64_t startByte, std::int64_t endByte, std::int64_t fileSize,
                                             bool wholeFileAllowed) {
  auto encoding = headers.Get("Content-Encoding");
  if (encoding && !encoding->empty() && *encoding != "identity") return "encoded body (" + *encoding + ")";
  if (status == 206) {
    auto range = Engine::ParseContentRange(headers.Get("Content-Range").value_or(""));
    if (!range || range->First != startByte || range->Last != endByte || (range->Total >= 0 && range->Total != fileSize))
      return std::string("Content-Range does not match the request");
    if (bodyLength != endByte - startByte + 1)
      return fmt::format("body of {} bytes for a range of {}", bodyLength, endByte - startByte + 1);
    return std::nullopt;
  }
  // A 200 carries the file from its first byte, so it serves only a request that starts at 0 and a
  // body as long as the file.
  if (status == 200 && wholeFileAllowed) {
    if (startByte != 0 || bodyLength != fileSize) return fmt::format("body of {} bytes for a file of {}", bodyLength, fileSize);
    return std::nullopt;
  }
  return fmt::format("unexpected status {}", status);
}

// Only an answer without a Content-Length is asked for again, a second later and at most MAX_RETRY
// times in all; a failed request or a malformed number throws at once.
Task<std::int64_t> GetRemoteFileSize(Engine::HttpClient& http, std::string url, CancellationToken token) {
  for (int attempt = 0; attempt < MAX_RETRY; ++attempt) {
    RequestGuard guard{http.Head(url, kHeadTimeout, token)};
    const Engine::HttpResponse response = co_await guard.request;
    if (!response.Succeeded()) throw FetchError(response.ErrorText());
    auto length = response.Headers.Get("Content-Length");
    if (length && !length->empty()) {
      try {
        std::size_t used = 0;
        long long value = std::stoll(*length, &used);
        // stoll stops at the first character that is no digit: "123abc" would pass as 123, but
        // used is then 3 of 6 characters.
        if (used != length->size()) throw std::invalid_argument("trailing text");
        co_return static_cast<std::int64_t>(value);
      } catch (const std::exception&) {
        throw FetchError("Malformed Content-Length: " + *length);
      }
    }
    co_await Engine::DelayMilliseconds(1000, token);
  }
  throw FetchError("Failed to get remote file size.");
}

// Returns only when all chunks are in the zip; otherwise throws FetchError with the first failure,
// or OperationCanceledException. services.http and services.fileWriteLock must be set. An
// expectedSize of 0 or less is not compared.
Task<void> FetchZip(std::string url, std::filesystem::path savePath, std::int64_t expectedSize,
                    FetchProgress onProgress, CancellationToken token, FetchSettings settings,
                    FetchServices services) {
  auto state = std::make_shared<FetchState>();
  state->url = std::move(url);
  state->savePath = std::filesystem::path(savePath.generic_string());
  state->metaPath = MetaPathOf(state->savePath);
  state->settings = settings;
  // At least one worker: with none, the fetch would end without an error and delete the bitmap of
  // a zip still incomplete.
  state->settings.maxConcurrentDownloads = std::max(1, settings.maxConcurrentDownloads);
  state->settings.maxRetryPerFile = std::max(1, settings.maxRetryPerFile);
  state->services = std::move(services);
  state->onProgress = std::move(onProgress);
  // Passes an outer cancellation on to the workers. The weak pointer keeps the callback from
  // holding the state alive.
  const int outerId = token.Register([weak = std::weak_ptr<FetchState>(state)] {
    if (auto s = weak.lock()) s->cancel.Cancel();
  });
  // Takes the callback off the outer token on every way out, exceptions included.
  struct Unregister {
    CancellationToken token;
    int id;
    ~Unregister() { token.Unregister(id); }
  } unregister{token, outerId};

  std::string error;
  if (!Engine::Files::CreateDirectories(state->savePath.parent_path(), &error)) throw FetchError(error);
  Task<std::int64_t> sizeQuery = GetRemoteFileSize(*state->services.http, state->url, state->cancel.Token());
  state->size = co_await sizeQuery;
  if (state->size <= 0) throw FetchError("Could not determine file size from R2.");
  // Compared before the zip or bitmap is touched, so a mismatch leaves earlier progress as it was.
  if (expectedSize > 0 && state->size != expectedSize)
    throw FetchError(fmt::format("size mismatch: the server has {} bytes, the manifest says {}", state->size,
                                 expectedSize));

  const std::int64_t chunkCount = ChunkCount(state->size);
  // A zip without its bitmap is not one this fetch can trust: it starts again, empty.
  const bool resumable = Engine::Files::IsFile(state->savePath) && Engine::Files::IsFile(state->metaPath);
  if (resumable) state->completedChunks = LoadChunkProgress(state->metaPath, chunkCount);
  {
    const std::int64_t size = state->size;
    auto prepare = Engine::Runtime::Current().RunOnWorker(
        [zip = state->savePath, meta = state->metaPath, resumable, size]() -> std::string {
          if (!resumable) return StartEmptyZip(zip, meta);
          std::error_code ec;
          // Merges overwrite ranges in place and never shorten the zip, so surplus bytes at its
          // end would stay: 120 bytes for a file of 100 are cut to 100.
          if (Engine::Files::SizeOf(zip) > size) std::filesystem::resize_file(zip, static_cast<std::uintmax_t>(size), ec);
          return ec ? ec.message() : std::string();
        });
    std::string prepareError = co_await prepare;
    if (!prepareError.empty()) throw FetchError(prepareError);
  }
  // With three chunks and only chunk 1 recorded, 0 and 2 become pending and progress starts at the
  // length of chunk 1.
  for (int c = 0; c < chunkCount; ++c) {
    if (state->completedChunks.contains(c)) state->recordedBytes += ChunkLength(c, state->size);
    else state->pending.push_back(c);
  }
  // Sized before the workers start, since each writes to the slot of its own number.
  state->activeBytes.assign(static_cast<std::size_t>(state->settings.maxConcurrentDownloads), 0);

  std::vector<Task<void>> workers;
  for (int w = 0; w < state->settings.maxConcurrentDownloads; ++w) workers.push_back(RunWorker(state, w));
  bool cancelled = false;
  // Every worker is awaited even after one has thrown, so none is still running when the result is
  // decided.
  for (auto& worker : workers) {
    try {
      co_await worker;
    } catch (const Engine::OperationCanceledException&) {
      cancelled = true;
    } catch (const std::exception&) {
    }
  }
  // Tested before cancelled, because a failure also cancels the other workers and would otherwise
  // pass for a cancellation.
  if (state->firstError) throw FetchError(*state->firstError);
  if (cancelled) throw Engine::OperationCanceledException();
  // Without its bitmap the zip counts as not resumable: another FetchZip for the same path would
  // empty it and start again, so the caller has to remember that it is complete.
  Engine::Files::RemoveQuietly(state->metaPath);
}

}  // namespace Halfday::DownloadVideo
