/*
 * Fetches the video packs of one resolution, verifies and extracts them, and records each step so
 * that a later start can go on from there. The work lives in Core, a shared object that the
 * coroutines keep alive; the component forwards its calls to it. Control runs from the manifest,
 * through a stored or newly confirmed choice, to a pass that fetches every zip before it extracts
 * the first. A pass ends with the completion signal, with Stop and a reason, or silently when its
 * token is cancelled. A newer pass cancels the one before it and waits for it.
 */
#include "content/videopacks/DownloadVideoHandle.h"

#include "content/videopacks/ChunkProgress.h"
#include "content/videopacks/DownloadProgressData.h"
#include "content/videopacks/PackArchive.h"
#include "content/videopacks/PackPaths.h"
#include "content/videopacks/PackProgress.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <numeric>

#include <fmt/format.h>

namespace Halfday::DownloadVideo {

using Engine::CancellationToken;
using Engine::CancellationTokenSource;
using Engine::Task;

namespace {

// A pass that ends early; the reason goes to LastStopReason.
struct PassStopped {
  std::string reason;
};

using Engine::Files::Exists;
using Engine::Files::RemoveQuietly;
using Engine::Files::SizeOf;

// An expected size of zero or less means that no size is known, and then any non-empty file
// passes. With an expected size of 100, lengths of 99 and 101 both fail. A negative length, which
// stands for a missing file, fails in either case.
bool PassesSizeRule(std::int64_t length, std::int64_t expected) {
  return expected > 0 ? length == expected : length > 0;
}

// A manifest file of the pass with its places.
struct PassFile {
  VideoFile listed;
  PackFile places;
  const std::string& Relative() const { return places.relative; }
};

}  // namespace

// The coroutines take a shared pointer to this object, so the state stays valid while one of them
// is suspended, even if the component is destroyed meanwhile.
struct DownloadVideoHandle::Core : std::enable_shared_from_this<Core> {
  // settings
  std::string manifestUrl;
  FetchSettings settings;
  DownloadVideoHandle::ConfirmPresenter presenter;

  std::filesystem::path dataPath;
  VideoManifest manifest;
  PackProgress progress;
  // Set when a check, a selection or a pass starts, and cleared by completion or Stop. A pass
  // cancelled by a newer one leaves it alone, because StartDownload has already set it for the
  // successor.
  bool isProcressing = false;
  std::uint64_t downloadedBytes = 0;
  std::uint64_t totalBytes = 0;
  double lastTime = 0;
  std::uint64_t lastBytes = 0;
  std::deque<float> speedSamples;
  std::string lastStopReason;

  Engine::HttpClient http;
  std::shared_ptr<std::mutex> fileWriteLock = std::make_shared<std::mutex>();
  CancellationTokenSource downloadCTS;
  CancellationTokenSource manifestCTS;
  Task<void> manifestTask;
  Task<void> passTask;
  Task<void> deleteTask;

  CallbackList<std::uint64_t, std::uint64_t> onDownloadProgress;
  CallbackList<int, float, int> onExtreactProgress;
  CallbackList<std::string> onUpdateSpeed;

  void UseDataPath(std::filesystem::path path) {
    // The progress file lives in the data folder, so the two are set together and cannot point to
    // different places.
    dataPath = std::move(path);
    progress.SetFile(dataPath / "downloaded_files.json");
  }

  // ---- what is on disk
  bool IsExtractedOnDisk(const PassFile& file) const {
    // The record alone does not count: if the extracted files were deleted, the pack has to be
    // extracted again.
    return progress.IsExtracted(file.Relative(), file.listed.name) && Exists(file.places.extract);
  }
  // A zip that still has its chunk bitmap is being fetched, whatever its length.
  bool IsFetchedOnDisk(const PassFile& file) const {
    const auto& zip = file.places.zip;
    if (!Exists(MetaPathOf(zip)) && PassesSizeRule(SizeOf(zip), file.listed.size)) return true;
    // The zip is deleted after its extraction, so an extracted pack counts as fetched without it;
    // otherwise each pass would download it again.
    return IsExtractedOnDisk(file);
  }

  // ---- progress file
  void LoadProgress() {
    progress.Load();
    // An unfinished record is not checked here, since CheckRecordAgainstDisk does so once the
    // manifest has given the list of files.
    if (progress.Record().completed_all) ValidateLoadedProgressState();
  }
  // A record that says everything is done must still match the disk.
  void ValidateLoadedProgressState() {
    const DownloadProgressData& record = progress.Record();
    // With three completed and two unzipped entries the record is rejected here, before the disk
    // is looked at.
    bool valid = !record.selected_resolution.empty() && !record.completed.empty() &&
                 record.unzipped.size() >= record.completed.size();
    for (auto it = record.completed.begin(); valid && it != record.completed.end(); ++it) {
      const std::string& rel = *it;
      valid = progress.IsExtracted(rel, FileNameOf(rel)) &&
              (Exists(GetZipLocalPath(dataPath, rel)) || Exists(GetExtractPath(dataPath, rel)));
    }
    // Just the flag is taken back. The entries of the single files stay, and the next pass
    // compares them with the disk.
    if (!valid) progress.SetCompletedAll(false);
  }
  void ResetProgress() {
    progress.Reset();
    downloadedBytes = totalBytes = 0;
    speedSamples.clear();
  }

  // ---- speed
  void UpdateSpeed(std::uint64_t current) {
    const double now = Engine::Runtime::Current().Time().Time;
    // At most one sample per second of game time, however often progress is reported.
    if (now - lastTime < 1.0) return;
    // No growth, or a count that fell back: the baseline moves without a sample, because the
    // unsigned subtraction below would wrap round to a huge number.
    if (current <= lastBytes) {
      lastBytes = current;
      lastTime = now;
      return;
    }
    // A growth of 20 * MB bytes over 2 seconds gives a sample of 10. The clamp keeps a single
    // burst from dominating the mean of the window.
    double sample = static_cast<double>(current - lastBytes) / (now - lastTime) / static_cast<double>(MB);
    sample = std::clamp(sample, 0.0, MAX_REASONABLE_MBPS);
    speedSamples.push_back(static_cast<float>(sample));
    while (speedSamples.size() > static_cast<std::size_t>(SPEED_SAMPLE_COUNT)) speedSamples.pop_front();
    const double mean = std::accumulate(speedSamples.begin(), speedSamples.end(), 0.0) / speedSamples.size();
    onUpdateSpeed.Invoke(fmt::format("{:.1f} MB/s ", mean));
    lastTime = now;
    lastBytes = current;
  }

  // ---- operations
  void Stop(std::string reason) {
    // The state is settled before the signal goes out, so a listener that asks for IsProcessing or
    // LastStopReason gets the final answer.
    lastStopReason = std::move(reason);
    isProcressing = false;
    OnDownloadStopped.OnNext(lastStopReason);
  }

  void StartManifestLoad() {
    manifestCTS.Cancel();
    // The new load gets a source of its own, so the Cancel above reaches just the old one.
    manifestCTS = CancellationTokenSource();
    manifestTask = LoadManifest(shared_from_this(), manifestCTS.Token());
  }

  static Task<void> LoadManifest(std::shared_ptr<Core> self, CancellationToken token) {
    // Never within the caller's call: a fast answer would publish before the caller listens.
    try {
      co_await Engine::NextFrame(token);
    } catch (const Engine::OperationCanceledException&) {
      co_return;
    }
    if (self->manifestUrl.empty()) {
      Engine::Log::Warning("No video pack server is set; the videos cannot be downloaded");
      self->Stop("no video pack server is set");
      co_return;
    }
    // The token aborts the request when the load is cancelled; a stalled server is given up
    // after MANIFEST_TIMEOUT_SECONDS of game time.
    Engine::HttpRequest request = self->http.Get(self->manifestUrl, {}, token);
    const double started = Engine::Runtime::Current().Time().Time;
    // Keeps Abort from being called again on later frames, and tells a timeout from other failures
    // when the error text is chosen below.
    bool timedOut = false;
    auto transfer = request.Watching([&] {
      if (Engine::Runtime::Current().Time().Time - started >= MANIFEST_TIMEOUT_SECONDS && !timedOut) {
        timedOut = true;
        request.Abort();
      }
    });
    const Engine::HttpResponse response = co_await transfer;
    if (!response.Succeeded()) {
      const std::string error =
          timedOut ? fmt::format("no answer within {:g} s", MANIFEST_TIMEOUT_SECONDS) : response.ErrorText();
      Engine::Log::Error("Failed to load manifest: {}", error);
      self->Stop("Failed to load manifest: " + error);
      co_return;
    }
    auto manifest = ParseManifest(response.Body);
    if (!manifest || !manifest->videos) {
      self->Stop("the manifest has no video groups");
      co_return;
    }
    // Stored before any signal is published, because ShowDownloadInfo and ConfirmResolution look
    // their key up in this manifest.
    self->manifest = std::move(*manifest);
    const std::string& key = self->progress.Record().selected_resolution;
    // Without a stored choice the load ends here, and the pass starts later from ConfirmSelection.
    if (key.empty()) {
      OnSelectResolution.OnNext(Engine::Unit{});
      co_return;
    }
    const ResolutionGroup* group = self->manifest.videos->Find(key);
    if (!group) {
      self->Stop("the manifest has no group " + key);
      co_return;
    }
    self->StartDownload(*group, false);
    OnStartDownload.OnNext(Engine::Unit{});
  }

  // The group is taken by value, since the manifest it comes from may be replaced while the pass
  // runs. freshChoice makes the pass delete files left at its places; a resumed pass sends false
  // and keeps them.
  void StartDownload(ResolutionGroup group, bool freshChoice) {
    manifestCTS.Cancel();
    downloadCTS.Cancel();
    downloadCTS = CancellationTokenSource();
    lastStopReason.clear();
    isProcressing = true;
    // The old pass is handed to the new one, which waits for it before its own work. A cancelled
    // pass may still have a worker job writing into the same files.
    Task<void> previous = std::move(passTask);
    passTask = DownloadFiles(shared_from_this(), std::move(group), freshChoice, std::move(previous), downloadCTS.Token());
  }

  void ConfirmSelection(const ResolutionGroup& group) {
    // The counters and the record start anew, because what they held belongs to the former choice.
    ResetProgress();
    progress.Select(group.Key());
    StartDownload(group, true);
    OnStartDownload.OnNext(Engine::Unit{});
  }

  static Task<void> WaitForJob(auto& job) {
    // Not cancellable: the job writes into the pack's files, so a cancelled pass still waits
    // for it before it ends. At shutdown the worker pool joins it instead.
    // At least one frame, however fast the job: it ends on the same frame on any machine.
    bool shuttingDown = false;
    do {
      try {
        co_await Engine::NextFrame();
      } catch (const Engine::OperationCanceledException&) {
        // No token is given to NextFrame here, so a cancellation that still arrives is taken as
        // the shutdown and ends the wait with the job possibly unfinished.
        shuttingDown = true;
      }
    } while (!job.IsDone() && !shuttingDown);
  }

  // One frame of waiting for a job that must not be abandoned.
  static Task<void> WaitForJobFrame(auto& job) {
    // C++ does not allow co_await inside a catch handler, so the handler just notes the
    // cancellation and the wait follows after it.
    bool cancelled = false;
    try {
      co_await Engine::NextFrame();
    } catch (const Engine::OperationCanceledException&) {
      cancelled = true;
    }
    if (cancelled) {
      Task<void> wait = WaitForJob(job);
      co_await wait;
    }
  }

  static Task<void> DownloadFiles(std::shared_ptr<Core> self, ResolutionGroup group, bool freshChoice,
                                  Task<void> previous, CancellationToken token) {
    try {
      // Starts on the next frame, so OnStartDownload always comes first.
      co_await Engine::NextFrame(token);
      while (!previous.IsDone()) co_await Engine::NextFrame(token);
      // Lets go of the ended pass, which would otherwise be held for as long as this one runs.
      previous = Task<void>();
      Task<void> pass = self->RunPass(group, freshChoice, token);
      co_await pass;
    } catch (const Engine::OperationCanceledException&) {
      // A newer pass or the component's destruction took over; nothing is published.
    } catch (const PassStopped& stop) {
      self->Stop(stop.reason);
    }
  }

  // ---- the pass: every zip fetched, then every zip verified, extracted and deleted
  Task<void> RunPass(ResolutionGroup group, bool freshChoice, CancellationToken token) {
    // Keeps the core alive across the suspensions below.
    auto self = shared_from_this();
    const std::vector<PassFile> files = ResolveFiles(group);
    if (freshChoice) {
      Task<void> removed = RemoveLeftovers(files);
      co_await removed;
      // The wait for the removal cannot be cancelled, so a cancellation that came during it takes
      // effect here, before any fetch begins.
      token.ThrowIfCancellationRequested();
    }
    // A negative size from the manifest becomes 0; cast directly to unsigned it would turn into an
    // enormous total.
    totalBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(0, group.total_size));
    CheckRecordAgainstDisk(files);

    Task<void> fetch = FetchMissing(files, token);
    co_await fetch;
    // Set to the manifest's total, which need not equal the sum of the file lengths counted so
    // far.
    downloadedBytes = totalBytes;
    OnDownloadComplete.OnNext(Engine::Unit{});

    Task<void> extract = ExtractAll(files, token);
    co_await extract;
    // Set after the last extraction and not before, because CheckVideoProgress takes this flag as
    // the reason to skip the manifest and the pass.
    progress.SetCompletedAll(true);
    isProcressing = false;
    OnProgressCompleted.OnNext(Engine::Unit{});
  }

  // Every path is checked before anything is touched: one bad name stops the whole pass.
  std::vector<PassFile> ResolveFiles(const ResolutionGroup& group) const {
    std::vector<PassFile> files;
    for (const auto& listed : group.files) {
      std::string reason;
      auto places = ResolvePackFile(dataPath, manifestUrl, listed.path, &reason);
      if (!places) {
        Engine::Log::Error("Download failed: {} - invalid path ({})", listed.path, reason);
        throw PassStopped{"invalid path " + listed.path};
      }
      files.push_back(PassFile{listed, std::move(*places)});
    }
    return files;
  }

  // A fresh choice fetches everything of the group again: zips, bitmaps and temp files left by
  // another resolution at the same places would otherwise be mixed into the new zips.
  Task<void> RemoveLeftovers(const std::vector<PassFile>& files) const {
    std::vector<std::filesystem::path> paths;
    for (const auto& file : files) {
      const auto& zip = file.places.zip;
      paths.push_back(zip);
      paths.push_back(MetaPathOf(zip));
      // At least 16 worker slots are swept, because the temp files may come from a run with a
      // higher setting than the present one. A setting of 4 removes slots 0 to 15, a setting of 20
      // removes slots 0 to 19.
      for (int w = 0; w < std::max(settings.maxConcurrentDownloads, 16); ++w) {
        paths.push_back(WorkerTempPathOf(zip, w));
        paths.push_back(WorkerTempPathOf(zip, w).string() + ".part");
      }
    }
    // The job owns its list of paths, so the worker thread reads nothing that belongs to the core.
    auto remove = Engine::Runtime::Current().RunOnWorker([paths = std::move(paths)] {
      for (const auto& path : paths) RemoveQuietly(path);
    });
    Task<void> removed = WaitForJob(remove);
    co_await removed;
  }

  // Counts what is already on disk and forgets what the record lists but the disk lost.
  void CheckRecordAgainstDisk(const std::vector<PassFile>& files) {
    downloadedBytes = 0;
    for (const auto& file : files)
      if (IsFetchedOnDisk(file))
        downloadedBytes += static_cast<std::uint64_t>(std::max<std::int64_t>(0, file.listed.size));
    for (const auto& file : files)
      if (progress.IsFetched(file.Relative()) && !IsFetchedOnDisk(file)) progress.Forget(file.Relative());
    // The speed is measured from what is already on disk. Measured from zero, the bytes of earlier
    // runs would appear as a burst in the first sample.
    lastTime = Engine::Runtime::Current().Time().Time;
    lastBytes = downloadedBytes;
  }

  Task<void> FetchMissing(const std::vector<PassFile>& files, CancellationToken token) {
    for (const auto& file : files) {
      if (IsFetchedOnDisk(file)) {
        // The disk can be ahead of the record, for example when a run ended after the zip was
        // complete but before it was marked.
        progress.MarkFetched(file.Relative());
        continue;
      }
      Task<void> fetch = FetchOne(file, token);
      co_await fetch;
    }
  }

  Task<void> FetchOne(const PassFile& file, CancellationToken token) {
    auto self = shared_from_this();
    const auto& zip = file.places.zip;
    Engine::Files::CreateDirectories(zip.parent_path());
    // The callback's count belongs to this zip alone, so it is added to what was there before: 300
    // bytes before and 50 fetched give 350. The sum is set anew at each call, so a repeated report
    // does not count twice.
    const std::uint64_t before = downloadedBytes;
    auto onProgress = [self, before](std::uint64_t fetched, std::uint64_t) {
      self->downloadedBytes = before + fetched;
      self->UpdateSpeed(self->downloadedBytes);
      self->onDownloadProgress.Invoke(self->downloadedBytes, self->totalBytes);
    };
    std::optional<std::string> failure;
    try {
      Task<void> fetch = FetchZip(file.places.url, zip, file.listed.size, onProgress, token, settings, Services());
      co_await fetch;
    } catch (const FetchError& e) {
      // Only a FetchError becomes a reason to stop; a cancellation passes through to
      // DownloadFiles, which ends without publishing anything.
      failure = e.what();
    }
    if (failure) {
      Engine::Log::Error("Download failed: {} - {}", file.listed.path, *failure);
      throw PassStopped{"Download failed: " + file.listed.path + " - " + *failure};
    }
    const std::int64_t length = SizeOf(zip);
    if (length < 0) throw PassStopped{"the zip is missing after its download: " + file.listed.path};
    if (!PassesSizeRule(length, file.listed.size)) {
      // With the zip, its bitmap and its record entry gone, the next pass fetches this file from
      // the start instead of taking it for complete.
      DropZip(file);
      throw PassStopped{
          fmt::format("{} has {} bytes, the manifest says {}", file.listed.path, length, file.listed.size)};
    }
    // The length on disk replaces the last reported count, so the next zip starts from an exact
    // base.
    downloadedBytes = before + static_cast<std::uint64_t>(length);
    progress.MarkFetched(file.Relative());
  }

  Task<void> ExtractAll(const std::vector<PassFile>& files, CancellationToken token) {
    const int fileCount = static_cast<int>(files.size());
    int extracted = 0;
    for (const auto& file : files) {
      if (IsExtractedOnDisk(file)) {
        progress.MarkFetched(file.Relative());
        const auto& zip = file.places.zip;
        // A run may have ended between marking the pack as extracted and deleting its zip; the
        // leftover goes now. A zip that still has its bitmap is left alone.
        if (Exists(zip) && !Exists(MetaPathOf(zip))) RemoveQuietly(zip);
      } else {
        Task<void> one = VerifyAndExtract(file, extracted, fileCount, token);
        co_await one;
      }
      // Packs extracted earlier count too, so the number given to listeners is the pack's place in
      // the list: with two of five done, the third reports 2 and 5.
      ++extracted;
    }
  }

  Task<void> VerifyAndExtract(const PassFile& file, int extracted, int fileCount, CancellationToken token) {
    const auto zip = file.places.zip;
    onUpdateSpeed.Invoke("Verifying File...");
    bool valid = false;
    // A missing zip leaves valid false and so takes the same way out as a corrupt one.
    if (Exists(zip)) {
      auto verify = Engine::Runtime::Current().RunOnWorker([zip] { return VerifyZip(zip); });
      Task<void> wait = WaitForJob(verify);
      co_await wait;
      // The verification has to finish before the pass may end, and a cancelled pass does not act
      // on its result.
      token.ThrowIfCancellationRequested();
      valid = co_await verify;
    }
    if (!valid) {
      Engine::Log::Error("ZIP file corrupted! Deleting...");
      DropZip(file);
      throw PassStopped{"corrupt zip " + file.listed.path};
    }
    // The worker writes this while the loop below reads it, hence the atomic; shared ownership
    // keeps it valid for whichever of the two ends last. Listeners are called from the loop, not
    // from the worker thread.
    auto fraction = std::make_shared<std::atomic<double>>(0.0);
    auto extract = Engine::Runtime::Current().RunOnWorker(
        [zip, target = file.places.extract, fraction] { return ExtractZip(zip, target, *fraction); });
    do {
      onExtreactProgress.Invoke(extracted, static_cast<float>(fraction->load()), fileCount);
      Task<void> frame = WaitForJobFrame(extract);
      co_await frame;
    } while (!extract.IsDone());
    // A pass cancelled here leaves the pack unmarked even if its extraction succeeded. The zip is
    // still in place, so the next pass can extract it again without a download.
    token.ThrowIfCancellationRequested();
    ExtractOutcome outcome = co_await extract;
    onExtreactProgress.Invoke(extracted, 1.0f, fileCount);
    if (outcome.Result == ExtractResult::CorruptArchive) {
      // A damaged archive would fail the same way on every pass: fetch it again instead.
      Engine::Log::Error("ZIP file corrupted! Deleting...");
      Engine::Log::Error("{}: {}", file.listed.path, outcome.Error);
      DropZip(file);
      throw PassStopped{"corrupt zip " + file.listed.path + ": " + outcome.Error};
    }
    if (outcome.Result == ExtractResult::WriteFailed) {
      Engine::Log::Error("Extraction of {} failed: {}", file.listed.path, outcome.Error);
      // A failed write says nothing against the archive, so the zip stays. The next pass finds it
      // on disk, marks it as fetched again and retries the extraction.
      progress.Forget(file.Relative());
      throw PassStopped{"extraction failed: " + file.listed.path + ": " + outcome.Error};
    }
    // Marked before the zip is deleted. In the other order an interruption could leave neither a
    // zip nor an entry, and the pack would have to be downloaded again.
    progress.MarkExtracted(file.Relative());
    // Freeing a large zip can take longer than a frame: on a worker thread.
    auto remove = Engine::Runtime::Current().RunOnWorker([zip] { RemoveQuietly(zip); });
    Task<void> removed = WaitForJob(remove);
    co_await removed;
  }

  void DropZip(const PassFile& file) {
    RemoveQuietly(file.places.zip);
    RemoveQuietly(MetaPathOf(file.places.zip));
    progress.Forget(file.Relative());
  }

  FetchServices Services() {
    FetchServices services;
    services.http = &http;
    services.fileWriteLock = fileWriteLock;
    // A weak pointer, so the status callback does not keep the core alive; once the core is gone,
    // the text is dropped.
    std::weak_ptr<Core> weak = weak_from_this();
    services.onStatus = [weak](const std::string& text) {
      if (auto core = weak.lock()) core->onUpdateSpeed.Invoke(text);
    };
    return services;
  }

  // This is a request and returns at once: a running pass ends where it next looks at its token,
  // after any worker job it is waiting for.
  void CancelDownload() {
    manifestCTS.Cancel();
    downloadCTS.Cancel();
  }

  static Task<void> DeleteAll(std::shared_ptr<Core> self) {
    // The pass is cancelled and waited for before anything is deleted, because it could otherwise
    // write new files into the folder while that is being removed.
    self->CancelDownload();
    while (!self->passTask.IsDone()) co_await Engine::NextFrame();
    std::error_code ec;
    std::filesystem::remove_all(self->dataPath / "Videos", ec);
    if (ec) Engine::Log::Error("Could not delete {}: {}", (self->dataPath / "Videos").string(), ec.message());
    // Writes still in the queue are finished first; one that landed after the removal would bring
    // the progress file back.
    Engine::FileWriter::Shared().WaitIdle();
    RemoveQuietly(self->progress.File());
    self->ResetProgress();
    co_await Engine::Delay(1.0);
    self->StartManifestLoad();
  }
};

DownloadVideoHandle::DownloadVideoHandle() : _core(std::make_shared<Core>()) {}
DownloadVideoHandle::~DownloadVideoHandle() {
  _core->CancelDownload();
  // The tasks hold the core; a finished one is freed here, a running one frees itself when it
  // ends (its waits are cancelled), so the core never keeps itself alive.
  _core->manifestTask = Task<void>();
  _core->passTask = Task<void>();
  _core->deleteTask = Task<void>();
}

void DownloadVideoHandle::Init() { _core->UseDataPath(Engine::Runtime::Current().App().DataPath()); }
void DownloadVideoHandle::OnDestroy() { CancelDownload(); }

// Copies the component's settings into the core, where the tasks read them. A changed setting
// takes effect with the next call that comes through here, and a pass already running uses it from
// its next zip on.
void DownloadVideoHandle::SyncSettings() {
  _core->manifestUrl = manifestUrl;
  _core->settings = FetchSettings{maxConcurrentDownloads, retryDelaySeconds, internetCheckIntervalSeconds,
                                  maxRetryPerFile, autoWaitForInternet};
  // Covers a call that arrives before Init has set the folder.
  if (_core->dataPath.empty()) _core->UseDataPath(Engine::Runtime::Current().App().DataPath());
}

CallbackList<std::uint64_t, std::uint64_t>& DownloadVideoHandle::OnDownloadProgress() {
  return _core->onDownloadProgress;
}
CallbackList<int, float, int>& DownloadVideoHandle::OnExtreactProgress() { return _core->onExtreactProgress; }
CallbackList<std::string>& DownloadVideoHandle::OnUpdateSpeed() { return _core->onUpdateSpeed; }

void DownloadVideoHandle::CheckVideoProgress() {
  SyncSettings();
  _core->lastStopReason.clear();
  _core->isProcressing = true;
  _core->LoadProgress();
  // A finished record that still matches the disk is answered at once, without asking the server.
  if (_core->progress.Record().completed_all) {
    _core->isProcressing = false;
    OnProgressCompleted.OnNext(Engine::Unit{});
    return;
  }
  _core->StartManifestLoad();
}

void DownloadVideoHandle::SelectVideoResolution() {
  SyncSettings();
  _core->isProcressing = true;
  _core->LoadProgress();
  // LoadManifest branches on the selected key: an empty one leads to OnSelectResolution, a filled
  // one straight to a resumed pass.
  _core->progress.UnselectUntilChanged();
  _core->StartManifestLoad();
}

void DownloadVideoHandle::ShowDownloadInfo(const std::string& key) {
  SyncSettings();
  const ResolutionGroup* group = _core->manifest.videos ? _core->manifest.videos->Find(key) : nullptr;
  if (!group) {
    Engine::Log::Warning("The video manifest has no group {}", key);
    return;
  }
  if (!_core->presenter) {
    Engine::Log::Warning("No resolution confirmation screen is set up");
    return;
  }
  // The confirmation may come long after this call, when the manifest has been replaced or the
  // component destroyed. The callback therefore holds a copy of the group and a weak pointer to
  // the core.
  std::weak_ptr<Core> weak = _core;
  ResolutionGroup chosen = *group;
  _core->presenter(
      chosen,
      [weak, chosen] {
        if (auto core = weak.lock()) core->ConfirmSelection(chosen);
      },
      [] {});
}

// Starts the pass without the confirmation screen. False means that no pass was started, because
// no manifest is loaded or it has no group of that key.
bool DownloadVideoHandle::ConfirmResolution(const std::string& key) {
  SyncSettings();
  const ResolutionGroup* group = _core->manifest.videos ? _core->manifest.videos->Find(key) : nullptr;
  if (!group) {
    Engine::Log::Warning("The video manifest has no group {}", key);
    return false;
  }
  _core->ConfirmSelection(*group);
  return true;
}

void DownloadVideoHandle::SetConfirmPresenter(ConfirmPresenter presenter) { _core->presenter = std::move(presenter); }

void DownloadVideoHandle::CloseResolutionChoice() {
  // A pass already under way (a choice reopened from the settings) keeps running.
  if (_core->passTask.IsDone()) _core->isProcressing = false;
  OnProgressCompleted.OnNext(Engine::Unit{});
}

bool DownloadVideoHandle::IsProcessing() const { return _core->isProcressing; }

// Goes through the manifest again. With a stored choice the pass starts with freshChoice false, so
// finished zips and chunk bitmaps on disk are kept.
void DownloadVideoHandle::ResumeDownload() {
  SyncSettings();
  _core->StartManifestLoad();
}

void DownloadVideoHandle::CancelDownload() { _core->CancelDownload(); }

void DownloadVideoHandle::DeleteAllFiles() {
  SyncSettings();
  _core->deleteTask = Core::DeleteAll(_core);
}

Engine::Task<void> DownloadVideoHandle::DownloadZipFromR2(std::string path, std::filesystem::path zipPath,
                                                          FetchProgress onProgress, Engine::CancellationToken token) {
  SyncSettings();
  // This method is not a coroutine, so an invalid path throws from the call itself and not from
  // the await. Of the resolved places just the url is used; the zip goes to the zipPath given by
  // the caller.
  auto places = ResolvePackFile(_core->dataPath, _core->manifestUrl, path);
  if (!places) throw FetchError("invalid path");
  return FetchZip(places->url, std::move(zipPath), 0, std::move(onProgress), std::move(token), _core->settings,
                  _core->Services());
}

const VideoManifest& DownloadVideoHandle::Manifest() const { return _core->manifest; }
const std::string& DownloadVideoHandle::SelectedResolutionKey() const {
  return _core->progress.Record().selected_resolution;
}
std::uint64_t DownloadVideoHandle::DownloadedBytes() const { return _core->downloadedBytes; }
std::uint64_t DownloadVideoHandle::TotalBytes() const { return _core->totalBytes; }
const std::string& DownloadVideoHandle::LastStopReason() const { return _core->lastStopReason; }
int DownloadVideoHandle::RequestsInFlight() const { return _core->http.ActiveCount(); }

}  // namespace Halfday::DownloadVideo
