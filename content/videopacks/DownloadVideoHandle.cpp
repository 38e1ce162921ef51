#include "content/videopacks/DownloadVideoHandle.h"

#include "content/videopacks/ChunkProgress.h"
#include "content/videopacks/DownloadProgressData.h"
#include "content/videopacks/PackArchive.h"
#include "content/videopacks/PackPaths.h"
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

bool PassesSizeRule(std::int64_t length, std::int64_t expected) {
  return expected > 0 ? length == expected : length > 0;
}

}  // namespace

struct DownloadVideoHandle::Core : std::enable_shared_from_this<Core> {
  // settings
  std::string manifestUrl;
  FetchSettings settings;
  DownloadVideoHandle::ConfirmPresenter presenter;

  std::filesystem::path dataPath;
  std::filesystem::path progressFilePath;
  VideoManifest manifest;
  std::set<std::string> completedFiles;
  std::set<std::string> unzippedFiles;
  std::string selectedResolutionKey;
  bool is_completed_all = false;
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

  // ---- paths and tests
  void FillProgressPath() {
    if (progressFilePath.empty()) progressFilePath = dataPath / "downloaded_files.json";
  }
  std::filesystem::path ZipPath(const std::string& rel) const { return GetZipLocalPath(dataPath, rel); }

  bool IsFileUnzipped(const std::string& rel, const std::string& legacyName) const {
    return unzippedFiles.contains(rel) || (!legacyName.empty() && unzippedFiles.contains(legacyName));
  }
  bool HasExtractedContent(const std::string& rel) const { return Exists(GetExtractPath(dataPath, rel)); }
  bool IsFileUnzippedAndExtracted(const std::string& rel, const std::string& legacyName) const {
    return IsFileUnzipped(rel, legacyName) && HasExtractedContent(rel);
  }
  // A zip that still has its chunk bitmap is being fetched, whatever its length.
  bool IsFileAlreadyCompleted(const std::string& rel, std::int64_t expected, const std::string& legacyName) const {
    const auto zip = ZipPath(rel);
    if (!Exists(MetaPathOf(zip)) && PassesSizeRule(SizeOf(zip), expected)) return true;
    return IsFileUnzippedAndExtracted(rel, legacyName);
  }

  // ---- progress file
  void SaveProgress() {
    FillProgressPath();
    DownloadProgressData data{selectedResolutionKey, completedFiles, unzippedFiles, is_completed_all};
    Engine::FileWriter::Shared().Write(progressFilePath, ProgressToJson(data));
  }
  void LoadProgress() {
    FillProgressPath();
    std::string text;
    if (!Engine::Files::IsFile(progressFilePath) || !Engine::Files::ReadText(progressFilePath, text)) return;
    auto data = ParseProgress(text);
    if (!data) {
      Engine::Log::Warning("The download progress file {} does not parse; it is ignored", progressFilePath.string());
      return;
    }
    completedFiles = data->completed;
    unzippedFiles = data->unzipped;
    selectedResolutionKey = data->selected_resolution;
    is_completed_all = data->completed_all;
    if (is_completed_all) ValidateLoadedProgressState();
  }
  void ValidateLoadedProgressState() {
    bool valid = !selectedResolutionKey.empty() && !completedFiles.empty() &&
                 unzippedFiles.size() >= completedFiles.size();
    for (auto it = completedFiles.begin(); valid && it != completedFiles.end(); ++it) {
      const std::string& rel = *it;
      valid = IsFileUnzipped(rel, FileNameOf(rel)) && (Exists(ZipPath(rel)) || HasExtractedContent(rel));
    }
    if (!valid) {
      is_completed_all = false;
      SaveProgress();
    }
  }
  void ResetProgress() {
    completedFiles.clear();
    unzippedFiles.clear();
    selectedResolutionKey.clear();
    is_completed_all = false;
    downloadedBytes = totalBytes = 0;
    speedSamples.clear();
    SaveProgress();
  }

  // ---- speed
  void UpdateSpeed(std::uint64_t current) {
    const double now = Engine::Runtime::Current().Time().Time;
    if (now - lastTime < 1.0) return;
    if (current <= lastBytes) {
      lastBytes = current;
      lastTime = now;
      return;
    }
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
    lastStopReason = std::move(reason);
    isProcressing = false;
  }

  void StartManifestLoad() {
    manifestCTS.Cancel();
    manifestCTS = CancellationTokenSource();
    manifestTask = LoadManifest(shared_from_this(), manifestCTS.Token());
  }

  static Task<void> LoadManifest(std::shared_ptr<Core> self, CancellationToken token) {
    Engine::HttpRequest request = self->http.Get(self->manifestUrl);
    try {
      while (!request.IsDone()) co_await Engine::NextFrame(token);
    } catch (const Engine::OperationCanceledException&) {
      request.Abort();
      throw;
    }
    const Engine::HttpResponse response = request.Response();
    if (!response.Succeeded()) {
      std::string error = response.Error.empty() ? std::string(Engine::HttpOutcomeName(response.Outcome)) : response.Error;
      Engine::Log::Error("Failed to load manifest: {}", error);
      self->Stop("Failed to load manifest: " + error);
      co_return;
    }
    auto manifest = ParseManifest(response.Body);
    if (!manifest || !manifest->videos) {
      self->Stop("the manifest has no video groups");
      co_return;
    }
    self->manifest = std::move(*manifest);
    if (self->selectedResolutionKey.empty()) {
      OnSelectResolution.OnNext(Engine::Unit{});
      co_return;
    }
    const ResolutionGroup* group = self->manifest.videos->Find(self->selectedResolutionKey);
    if (!group) {
      self->Stop("the manifest has no group " + self->selectedResolutionKey);
      co_return;
    }
    self->StartDownload(*group, false);
    OnStartDownload.OnNext(Engine::Unit{});
  }

  void StartDownload(ResolutionGroup group, bool freshChoice) {
    manifestCTS.Cancel();
    downloadCTS.Cancel();
    downloadCTS = CancellationTokenSource();
    lastStopReason.clear();
    isProcressing = true;
    Task<void> previous = std::move(passTask);
    passTask = DownloadFiles(shared_from_this(), std::move(group), freshChoice, std::move(previous), downloadCTS.Token());
  }

  void ConfirmSelection(const ResolutionGroup& group) {
    ResetProgress();
    selectedResolutionKey = group.Key();
    SaveProgress();
    StartDownload(group, true);
    OnStartDownload.OnNext(Engine::Unit{});
  }

  // A fresh choice fetches everything of the group again: zips, bitmaps and temp files left by
  // another resolution at the same places would otherwise be mixed into the new zips.
  std::vector<std::filesystem::path> Leftovers(const ResolutionGroup& group) const {
    std::vector<std::filesystem::path> paths;
    for (const auto& file : group.files) {
      const auto zip = ZipPath(StripResolutionFolder(file.path));
      paths.push_back(zip);
      paths.push_back(MetaPathOf(zip));
      for (int w = 0; w < std::max(settings.maxConcurrentDownloads, 16); ++w) {
        paths.push_back(WorkerTempPathOf(zip, w));
        paths.push_back(WorkerTempPathOf(zip, w).string() + ".part");
      }
    }
    return paths;
  }

  static Task<void> WaitForJob(auto& job) {
    // Not cancellable: the job writes into the pack's files, so a cancelled pass still waits
    // for it before it ends. At shutdown the worker pool joins it instead.
    bool shuttingDown = false;
    while (!job.IsDone() && !shuttingDown) {
      try {
        co_await Engine::NextFrame();
      } catch (const Engine::OperationCanceledException&) {
        shuttingDown = true;
      }
    }
  }

  static Task<void> DownloadFiles(std::shared_ptr<Core> self, ResolutionGroup group, bool freshChoice,
                                  Task<void> previous, CancellationToken token) {
    try {
      // Starts on the next frame, so OnStartDownload always comes first.
      co_await Engine::NextFrame(token);
      while (!previous.IsDone()) co_await Engine::NextFrame(token);
      previous = Task<void>();
      Task<void> pass = self->RunPass(group, freshChoice, token);
      co_await pass;
    } catch (const Engine::OperationCanceledException&) {
      // A newer pass or the component's destruction took over; nothing is published.
    } catch (const PassStopped& stop) {
      self->Stop(stop.reason);
    }
  }

  Task<void> RunPass(ResolutionGroup group, bool freshChoice, CancellationToken token) {
    auto self = shared_from_this();
    for (const auto& file : group.files) {
      std::string reason;
      if (!IsSafeManifestPath(file.path, &reason)) {
        Engine::Log::Error("Download failed: {} - invalid path ({})", file.path, reason);
        throw PassStopped{"invalid path " + file.path};
      }
    }
    if (freshChoice) {
      auto remove = Engine::Runtime::Current().RunOnWorker([paths = Leftovers(group)] {
        for (const auto& path : paths) RemoveQuietly(path);
      });
      Task<void> removed = WaitForJob(remove);
      co_await removed;
      token.ThrowIfCancellationRequested();
    }

    totalBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(0, group.total_size));
    downloadedBytes = 0;
    for (const auto& file : group.files)
      if (IsFileAlreadyCompleted(StripResolutionFolder(file.path), file.size, file.name))
        downloadedBytes += static_cast<std::uint64_t>(std::max<std::int64_t>(0, file.size));
    for (const auto& file : group.files) {
      const std::string rel = StripResolutionFolder(file.path);
      if (completedFiles.contains(rel) && !IsFileAlreadyCompleted(rel, file.size, file.name)) {
        completedFiles.erase(rel);
        unzippedFiles.erase(rel);
        SaveProgress();
      }
    }
    lastTime = Engine::Runtime::Current().Time().Time;
    lastBytes = downloadedBytes;

    // Phase 1: download.
    for (const auto& file : group.files) {
      const std::string rel = StripResolutionFolder(file.path);
      if (IsFileAlreadyCompleted(rel, file.size, file.name)) {
        if (completedFiles.insert(rel).second) SaveProgress();
        continue;
      }
      const auto zip = ZipPath(rel);
      Engine::Files::CreateDirectories(zip.parent_path());
      const std::uint64_t before = downloadedBytes;
      auto onProgress = [self, before](std::uint64_t fetched, std::uint64_t) {
        self->downloadedBytes = before + fetched;
        self->UpdateSpeed(self->downloadedBytes);
        self->onDownloadProgress.Invoke(self->downloadedBytes, self->totalBytes);
      };
      std::optional<std::string> failure;
      try {
        Task<void> fetch =
            FetchZip(BuildPackUrl(manifestUrl, file.path), zip, file.size, onProgress, token, settings, Services());
        co_await fetch;
      } catch (const FetchError& e) {
        failure = e.what();
      }
      if (failure) {
        Engine::Log::Error("Download failed: {} - {}", file.path, *failure);
        throw PassStopped{"Download failed: " + file.path + " - " + *failure};
      }
      const std::int64_t length = SizeOf(zip);
      if (length < 0) throw PassStopped{"the zip is missing after its download: " + file.path};
      if (!PassesSizeRule(length, file.size)) {
        RemoveQuietly(zip);
        RemoveQuietly(MetaPathOf(zip));
        completedFiles.erase(rel);
        SaveProgress();
        throw PassStopped{fmt::format("{} has {} bytes, the manifest says {}", file.path, length, file.size)};
      }
      downloadedBytes = before + static_cast<std::uint64_t>(length);
      completedFiles.insert(rel);
      SaveProgress();
    }
    downloadedBytes = totalBytes;
    OnDownloadComplete.OnNext(Engine::Unit{});

    // Phase 2: verify and extract.
    const int fileCount = static_cast<int>(group.files.size());
    int extracted = 0;
    for (const auto& file : group.files) {
      const std::string rel = StripResolutionFolder(file.path);
      const auto zip = ZipPath(rel);
      if (IsFileUnzippedAndExtracted(rel, file.name)) {
        ++extracted;
        if (completedFiles.insert(rel).second) SaveProgress();
        if (Exists(zip) && !Exists(MetaPathOf(zip))) RemoveQuietly(zip);
        continue;
      }
      onUpdateSpeed.Invoke("Verifying File...");
      bool valid = false;
      if (Exists(zip)) {
        auto verify = Engine::Runtime::Current().RunOnWorker([zip] { return VerifyZip(zip); });
        Task<void> wait = WaitForJob(verify);
        co_await wait;
        token.ThrowIfCancellationRequested();
        valid = co_await verify;
      }
      if (!valid) {
        Engine::Log::Error("ZIP file corrupted! Deleting...");
        DropZip(rel, zip);
        throw PassStopped{"corrupt zip " + file.path};
      }
      auto fraction = std::make_shared<std::atomic<double>>(0.0);
      const auto target = GetExtractPath(dataPath, rel);
      auto extract = Engine::Runtime::Current().RunOnWorker(
          [zip, target, fraction] { return ExtractZip(zip, target, *fraction); });
      while (!extract.IsDone()) {
        onExtreactProgress.Invoke(extracted, static_cast<float>(fraction->load()), fileCount);
        Task<void> frame = WaitForJobFrame(extract);
        co_await frame;
      }
      token.ThrowIfCancellationRequested();
      ExtractOutcome outcome = co_await extract;
      onExtreactProgress.Invoke(extracted, 1.0f, fileCount);
      if (outcome.Result == ExtractResult::CorruptArchive) {
        // A damaged archive would fail the same way on every pass: fetch it again instead.
        Engine::Log::Error("ZIP file corrupted! Deleting...");
        Engine::Log::Error("{}: {}", file.path, outcome.Error);
        DropZip(rel, zip);
        throw PassStopped{"corrupt zip " + file.path + ": " + outcome.Error};
      }
      if (outcome.Result == ExtractResult::WriteFailed) {
        Engine::Log::Error("Extraction of {} failed: {}", file.path, outcome.Error);
        completedFiles.erase(rel);
        unzippedFiles.erase(rel);
        SaveProgress();
        throw PassStopped{"extraction failed: " + file.path + ": " + outcome.Error};
      }
      unzippedFiles.insert(rel);
      completedFiles.insert(rel);
      SaveProgress();
      // Freeing a large zip can take longer than a frame: on a worker thread.
      auto remove = Engine::Runtime::Current().RunOnWorker([zip] { RemoveQuietly(zip); });
      Task<void> removed = WaitForJob(remove);
      co_await removed;
      ++extracted;
    }
    is_completed_all = true;
    SaveProgress();
    isProcressing = false;
    OnProgressCompleted.OnNext(Engine::Unit{});
  }

  // One frame of waiting for a job that must not be abandoned.
  static Task<void> WaitForJobFrame(auto& job) {
    if (job.IsDone()) co_return;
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

  void DropZip(const std::string& rel, const std::filesystem::path& zip) {
    RemoveQuietly(zip);
    RemoveQuietly(MetaPathOf(zip));
    completedFiles.erase(rel);
    unzippedFiles.erase(rel);
    SaveProgress();
  }

  FetchServices Services() {
    FetchServices services;
    services.http = &http;
    services.fileWriteLock = fileWriteLock;
    std::weak_ptr<Core> weak = weak_from_this();
    services.onStatus = [weak](const std::string& text) {
      if (auto core = weak.lock()) core->onUpdateSpeed.Invoke(text);
    };
    return services;
  }

  void CancelDownload() {
    manifestCTS.Cancel();
    downloadCTS.Cancel();
  }

  static Task<void> DeleteAll(std::shared_ptr<Core> self) {
    self->CancelDownload();
    self->FillProgressPath();
    while (!self->passTask.IsDone()) co_await Engine::NextFrame();
    std::error_code ec;
    std::filesystem::remove_all(self->dataPath / "Videos", ec);
    if (ec) Engine::Log::Error("Could not delete {}: {}", (self->dataPath / "Videos").string(), ec.message());
    Engine::FileWriter::Shared().WaitIdle();
    RemoveQuietly(self->progressFilePath);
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

void DownloadVideoHandle::Init() { _core->dataPath = Engine::Runtime::Current().App().DataPath(); }
void DownloadVideoHandle::OnDestroy() { CancelDownload(); }

void DownloadVideoHandle::SyncSettings() {
  _core->manifestUrl = manifestUrl;
  _core->settings = FetchSettings{maxConcurrentDownloads, retryDelaySeconds, internetCheckIntervalSeconds,
                                  maxRetryPerFile, autoWaitForInternet};
  if (_core->dataPath.empty()) _core->dataPath = Engine::Runtime::Current().App().DataPath();
}

CallbackList<std::uint64_t, std::uint64_t>& DownloadVideoHandle::OnDownloadProgress() {
  return _core->onDownloadProgress;
}
CallbackList<int, float, int>& DownloadVideoHandle::OnExtreactProgress() { return _core->onExtreactProgress; }
CallbackList<std::string>& DownloadVideoHandle::OnUpdateSpeed() { return _core->onUpdateSpeed; }

void DownloadVideoHandle::CheckVideoProgress() {
  SyncSettings();
  _core->isProcressing = true;
  _core->LoadProgress();
  if (_core->is_completed_all) {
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
  _core->selectedResolutionKey.clear();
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
  std::weak_ptr<Core> weak = _core;
  ResolutionGroup chosen = *group;
  _core->presenter(
      chosen,
      [weak, chosen] {
        if (auto core = weak.lock()) core->ConfirmSelection(chosen);
      },
      [] {});
}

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

bool DownloadVideoHandle::IsProcessing() const { return _core->isProcressing; }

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
  std::string reason;
  if (!IsSafeManifestPath(path, &reason)) throw FetchError("invalid path");
  return FetchZip(BuildPackUrl(_core->manifestUrl, path), std::move(zipPath), 0, std::move(onProgress),
                  std::move(token), _core->settings, _core->Services());
}

const VideoManifest& DownloadVideoHandle::Manifest() const { return _core->manifest; }
const std::string& DownloadVideoHandle::SelectedResolutionKey() const { return _core->selectedResolutionKey; }
std::uint64_t DownloadVideoHandle::DownloadedBytes() const { return _core->downloadedBytes; }
std::uint64_t DownloadVideoHandle::TotalBytes() const { return _core->totalBytes; }
const std::string& DownloadVideoHandle::LastStopReason() const { return _core->lastStopReason; }
int DownloadVideoHandle::RequestsInFlight() const { return _core->http.ActiveCount(); }

}  // namespace Halfday::DownloadVideo
