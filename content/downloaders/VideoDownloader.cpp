/*
 * Downloads one resolution's zips in ranged chunks, unpacks them and records progress so that a
 * later run can continue. FirstFrame loads the saved record, then LoadManifest fills the groups
 * and either waits for a choice or restarts the saved one through StartDownload. DownloadFiles
 * fetches every zip not yet listed as complete, then ExtractPass unpacks and deletes them. The
 * cancellation source is shared by the pass, its status animation and the buttons, and replacing
 * it without cancelling would leave the earlier pass running. A zip's length on disk is its resume
 * point, so it may hold accepted bytes only.
 */
#include "content/downloaders/VideoDownloader.h"

#include "content/videopacks/DownloadProgressData.h"
#include "content/videopacks/PackArchive.h"
#include "content/videopacks/PackPaths.h"
#include "content/videopacks/ZipFetch.h"
#include "engine/zip/EarlyExtraction.h"
#include "core/events/GamePlayEvents.h"
#include "core/sceneflow/SceneFlow.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FileWriter.h"
#include "engine/files/OpenFile.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/localization/NumberText.h"
#include "engine/reactive/Disposable.h"
#include "engine/storage/StorageSpace.h"

#include <algorithm>
#include <atomic>
#include <numeric>

#include <fmt/format.h>

namespace Halfday {

namespace Log = Engine::Log;
namespace Files = Engine::Files;
using DownloadVideo::ExtractResult;
using Engine::CancellationToken;
using Engine::Task;

namespace {

// These are the groups read from the manifest. A saved key outside them is found missing in
// LoadManifest, which then asks for a new choice.
const std::vector<std::string>& GroupKeys() {
  static const std::vector<std::string> keys{"r320", "r480", "r720", "r1080", "r1440", "r2160"};
  return keys;
}

constexpr std::int64_t kRefreshThreshold = 157286400;  // 150 MiB of chunks, then a short pause
// Room kept free beyond the zips and their staged copies; see MakeStaging.
constexpr std::uint64_t kStagingMargin = 64u << 20;

// Where a zip's entries are staged while it arrives: beside it, a name no pack's extraction
// folder can have (those have every ".zip" removed).
std::filesystem::path StagingRoot(const std::filesystem::path& zip) {
  // "a.zip" is staged under "a.zip.early" in the same folder.
  return zip.parent_path() / (zip.filename().string() + ".early");
}
constexpr std::chrono::milliseconds kHeadTimeout{30000};

std::filesystem::path DataPath() { return Engine::Runtime::Current().App().DataPath(); }

// Flushes the zip to disk on a worker; why not, or nothing.
Engine::Job<std::string> SyncZip(std::filesystem::path zipPath) {
  // Syncing can block for long, so it runs on a worker. An empty string means success, which is
  // why a failure without a text of its own gets one here.
  return Engine::Runtime::Current().RunOnWorker([zipPath]() -> std::string {
    std::string error;
    auto zip = Files::OpenFile::Open(zipPath, Files::OpenFile::Mode::Update, &error);
    if (zip.IsOpen() && zip.SyncData(&error) && zip.Close(&error)) return {};
    return error.empty() ? std::string("the zip could not be synced") : error;
  });
}

// Resumes at the first later frame whose game time has reached gameTime.
auto DelayUntil(double gameTime, CancellationToken token) {
  // A time already past gives a delay of zero instead of a negative one.
  return Engine::Delay(std::max(0.0, gameTime - Engine::Runtime::Current().Time().Time), std::move(token));
}

// Aborts a request that neither answers nor receives a byte for the stall limit, and one whose
// answer is already known to be refused (abortWhen); stalled tells which. answeredAt is the
// game time of the frame the answer ended in: the last frame that still saw it in flight (the
// await hands it over a frame later).
Task<Engine::HttpResponse> AwaitWatched(Engine::HttpRequest request, bool& stalled, double& answeredAt,
                                        std::function<bool()> abortWhen) {
  answeredAt = Engine::Runtime::Current().Time().Time;
  double quiet = 0;
  std::int64_t lastBytes = 0;
  long lastStatus = 0;
  bool aborted = false;
  auto watch = [&] {
    // This stands before the aborted test, so the time is still kept up to date while an aborted
    // request winds down.
    if (!request.IsDone()) answeredAt = Engine::Runtime::Current().Time().Time;
    if (aborted) return;
    // A refusal leaves stalled false, so the caller can tell it from silence on the line.
    if (abortWhen && abortWhen()) {
      aborted = true;
      request.Abort();
      return;
    }
    const std::int64_t bytes = request.DownloadedBytes();
    const long status = request.StatusCode();
    // Either new bytes or a new status restarts the quiet time; a slow transfer is left alone as
    // long as something keeps arriving.
    if (bytes != lastBytes || status != lastStatus) {
      lastBytes = bytes;
      lastStatus = status;
      quiet = 0;
      return;
    }
    quiet += Engine::Runtime::Current().Time().DeltaTime;
    if (quiet >= VideoDownloader::StallSeconds) {
      // The first flag is for the caller's message, the second stops the watcher from aborting
      // twice.
      stalled = aborted = true;
      request.Abort();
    }
  };
  // The watcher refers to this coroutine's locals and to the caller's two references, so the
  // caller has to await this task before those go out of scope.
  auto transfer = request.Watching(watch);
  co_return co_await transfer;
}

}  // namespace

// A manifest file with its checked places, and its entries staged while it arrives.
struct VideoDownloader::PassFile {
  DownloadVideo::VideoFile listed;
  DownloadVideo::PackFile places;
  // Null when the zip was complete before this pass or the disk has too little room; the
  // extraction then works from the zip alone.
  std::shared_ptr<Staging> staging;
};

// The zip's stored entries unpacked on a worker as its chunks are accepted, one job at a time
// (a chunk that comes while one runs is taken up by the next); the last offer always runs, after
// any running one, and the extraction awaits it.
struct VideoDownloader::Staging {
  // Shared with the worker job, which can still be running when the staging itself is destroyed.
  std::shared_ptr<Engine::EarlyExtraction> early;
  // Empty until the first offer, which tells the extraction whether there is anything to wait for.
  std::optional<Engine::Job<void>> job;

  // A pass that ends before its extraction stops the staging.
  ~Staging() { early->Stop(); }
  void Offer(std::uint64_t accepted, bool last) {
    // Skipping loses nothing, because accepted is the length from the start of the zip: if the
    // offer of 20 is skipped while 10 is being worked on, the offer of 30 covers both.
    if (!last && job && !job->IsDone()) return;
    job = Engine::Runtime::Current().RunOnWorker([early = early, accepted] { early->Advance(accepted); });
  }
};

void VideoDownloader::DescribeFields(Engine::FieldList<VideoDownloader>& f) {
  f.Add("DEBUG", &VideoDownloader::DEBUG);
  f.Add("resolutionButtons", &VideoDownloader::resolutionButtons);
  f.Add("manifestUrl", &VideoDownloader::manifestUrl);
  f.Add("panelDownload", &VideoDownloader::panelDownload);
  f.Add("progressSlider", &VideoDownloader::progressSlider);
  f.Add("statusText", &VideoDownloader::statusText);
  f.Add("countText", &VideoDownloader::countText);
  f.Add("speedText", &VideoDownloader::speedText);
  f.Add("sizeText", &VideoDownloader::sizeText);
  f.Add("_playBtn", &VideoDownloader::_playBtn);
  f.Add("_resumeBtn", &VideoDownloader::_resumeBtn);
  f.Add("_cancelBtn", &VideoDownloader::_cancelBtn);
  f.Add("_unzipBtn", &VideoDownloader::_unzipBtn);
  f.Add("_deleteAllFilesBtn", &VideoDownloader::_deleteAllFilesBtn);
  f.Add("_zipDirectory", &VideoDownloader::_zipDirectory);
  f.Add("_zipName", &VideoDownloader::_zipName);
  f.AddOperation("Download320p", &VideoDownloader::Download320p);
  f.AddOperation("Download480p", &VideoDownloader::Download480p);
  f.AddOperation("Download720p", &VideoDownloader::Download720p);
  f.AddOperation("Download1080p", &VideoDownloader::Download1080p);
  f.AddOperation("Download1440p", &VideoDownloader::Download1440p);
  f.AddOperation("Download2160p", &VideoDownloader::Download2160p);
  f.AddOperation("ResumeDownload", &VideoDownloader::ResumeDownload);
  f.AddOperation("CancelDownload", &VideoDownloader::CancelDownload);
  f.AddOperation("DeleteAllFiles", &VideoDownloader::DeleteAllFiles);
  f.AddOperation("GoToStarter", &VideoDownloader::GoToStarter);
}

std::filesystem::path VideoDownloader::ProgressFilePath() const { return DataPath() / "downloaded_files.json"; }

// ---- start and listeners

void VideoDownloader::FirstFrame() {
  // The cancel button gets two listeners: this list's CancelDownload stops the pass, and the one
  // added below swaps the buttons afterwards.
  ListenTo(_playBtn, &VideoDownloader::GoToStarter);
  ListenTo(_cancelBtn, &VideoDownloader::CancelDownload);
  ListenTo(_unzipBtn, &VideoDownloader::ExtractedFiles);
  if (Engine::Alive(_cancelBtn)) {
    std::weak_ptr<VideoDownloader> weak = std::static_pointer_cast<VideoDownloader>(shared_from_this());
    _clickListeners.emplace_back(_cancelBtn, _cancelBtn->onClick.AddListener([weak] {
      if (auto self = weak.lock(); self && Engine::Alive(self)) self->AfterCancelClick().Forget();
    }));
  }
  std::weak_ptr<VideoDownloader> weak = std::static_pointer_cast<VideoDownloader>(shared_from_this());
  // The subscription is tied to this component, so it ends with it and needs no entry in
  // _clickListeners.
  GamePlayEvents::OnInternetNotReachable()
      .Subscribe([weak](Engine::Unit) {
        if (auto self = weak.lock(); self && Engine::Alive(self)) self->OnInternetNotReachable();
      })
      .AddTo(*this);
  // No resolution can be chosen before the manifest is there; LoadManifest switches these buttons
  // on.
  SetButtonInteract(false);
  ShowButton(_cancelBtn, false);
  ShowButton(_resumeBtn, false);
  LoadProgress();
  Log::Info("is complete all {}", _isCompletedAll);
  // The loaded flag is applied through the setter so that the play and delete buttons follow it.
  SetCompletedAll(_isCompletedAll);
  // With everything unpacked the manifest is not needed, and the play button works without a
  // network.
  if (_isCompletedAll) return;
  if (Engine::Alive(panelDownload)) panelDownload->SetActive(true);
  _manifestTask = LoadManifest();
}

void VideoDownloader::OnDestroy() {
  // Stops a running pass through its token. The listeners are then removed because the buttons can
  // outlive this component.
  CancelDownload();
  for (auto& [button, id] : _clickListeners)
    if (Engine::Alive(button)) button->onClick.RemoveListener(id);
  _clickListeners.clear();
}

void VideoDownloader::ListenTo(const Engine::Ref<Engine::Button>& button, void (VideoDownloader::*call)()) {
  if (!Engine::Alive(button)) return;
  // The button stores the handler, so a strong pointer in it would keep this component in memory
  // until the listener is removed.
  std::weak_ptr<VideoDownloader> weak = std::static_pointer_cast<VideoDownloader>(shared_from_this());
  _clickListeners.emplace_back(button, button->onClick.AddListener([weak, call] {
    if (auto self = weak.lock(); self && Engine::Alive(self)) ((*self).*call)();
  }));
}

Task<void> VideoDownloader::AfterCancelClick() {
  auto self = std::static_pointer_cast<VideoDownloader>(shared_from_this());
  // A cancelled pass returns without touching the buttons, so the change from cancel to resume is
  // made here. The component may be destroyed within the two frames, hence the check that follows.
  co_await Engine::DelayFrame(2);
  if (!Engine::Alive(self)) co_return;
  ShowButton(_cancelBtn, false);
  ShowButton(_resumeBtn, true);
  SetInteractable(_deleteAllFilesBtn, true);
}

// One popup at a time, however often the notice comes while it is open.
void VideoDownloader::OnInternetNotReachable() {
  // Comes before the popup test, so every notice stops the pass, even one that arrives while the
  // popup is open.
  CancelDownload();
  if (_messageOpen) return;
  // Without a popup there is no Retry answer, so the resume button has to offer the way back.
  if (!PresentMessage) {
    Log::Warning("VideoDownloader: the network is not reachable and no message popup is installed");
    ShowButton(_resumeBtn, true);
    return;
  }
  _messageOpen = true;
  std::weak_ptr<VideoDownloader> weak = std::static_pointer_cast<VideoDownloader>(shared_from_this());
  PresentMessage("Internet not reachable. Please check your network connection.", {{"OK",
                                                                                    [weak] {
                                                                                      if (auto self = weak.lock())
                                                                                        self->_messageOpen = false;
                                                                                    }},
                                                                                   {"Retry", [weak] {
                                                                                      auto self = weak.lock();
                                                                                      if (!self || !Engine::Alive(self))
                                                                                        return;
                                                                                      // Cleared before resuming, so that a new loss of the
                                                                                      // network can open the popup again.
                                                                                      self->_messageOpen = false;
                                                                                      self->ResumeDownload();
                                                                                    }}});
}

// ---- manifest and choice

Task<void> VideoDownloader::LoadManifest() {
  // Also the way to resume: the manifest is fetched anew each time, and a saved key then leads
  // straight into StartDownload.
  auto self = std::static_pointer_cast<VideoDownloader>(shared_from_this());
  struct Running {
    bool& flag;
    // The guard resets the flag on every way out, the early returns included.
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running{_manifestRunning};
  Engine::HttpRequestOptions options;
  options.Url = manifestUrl;
  bool stalled = false;
  double answeredAt = 0;
  auto transfer = AwaitWatched(Http().Send(std::move(options)), stalled, answeredAt, nullptr);
  const Engine::HttpResponse response = co_await transfer;
  std::optional<std::map<std::string, DownloadVideo::ResolutionGroup>> groups;
  // Any status but 200 leaves the groups empty and is treated like a body that does not parse.
  if (response.Succeeded() && response.StatusCode == 200)
    groups = DownloadVideo::ParseManifestGroups(response.Body, GroupKeys());
  if (!groups) {
    Log::Error("VideoDownloader: the manifest could not be loaded: {}",
               stalled ? "no bytes for 8 s" : (response.Succeeded() ? "it does not parse" : response.ErrorText()));
    Status("Failed to load manifest please check your network.");
    ShowButton(_resumeBtn, true);
    co_return;
  }
  _groups = std::move(*groups);
  _manifestLoaded = true;
  Status("Please select the video resolution to download.");
  // An empty key means that nothing has been chosen yet, so the player has to pick.
  if (_selectedResolutionKey.empty()) {
    SetButtonInteract(true);
    co_return;
  }
  auto group = _groups.find(_selectedResolutionKey);
  // StartDownload needs a key with files, since DownloadFiles looks it up without a fallback.
  if (group == _groups.end() || group->second.files.empty()) {
    // A key of the live downloader ("r360") or of a group the manifest no longer has.
    Log::Warning("VideoDownloader: the saved resolution \"{}\" names no group of the manifest; choose again",
                 _selectedResolutionKey);
    _selectedResolutionKey.clear();
    // Saved at once, otherwise the next start would meet the same unusable key again.
    SaveProgress();
    SetButtonInteract(true);
    co_return;
  }
  Status("Resuming download...");
  StartDownload(_selectedResolutionKey);
}

void VideoDownloader::ShowDownloadInfo(const std::string& key) {
  auto group = _groups.find(key);
  if (group == _groups.end() || group->second.files.empty()) {
    Log::Warning("VideoDownloader: the manifest has no files for {}", key);
    Status("This resolution is not available.");
    return;
  }
  const auto& g = group->second;
  // A negative value means the free space could not be found out, and is shown as "unknown".
  const std::int64_t free = Engine::QueryStorageSpace(DataPath()).AvailableBytes;
  auto mb = [](std::int64_t bytes) {
    return Engine::Localization::FormatFixed(static_cast<float>(bytes) / static_cast<float>(MB), 2);
  };
  const std::string text = fmt::format("\t Resolution: {}p\n", g.resolution) + "File Size: " + mb(g.total_size) +
                           " MB\nDisk Available: " + (free < 0 ? std::string("unknown") : mb(free)) +
                           " MB\nDo you want to download?";
  std::weak_ptr<VideoDownloader> weak = std::static_pointer_cast<VideoDownloader>(shared_from_this());
  // The popup may answer much later, so the key is copied and the component is held weakly.
  auto accept = [weak, key] {
    auto self = weak.lock();
    if (!self || !Engine::Alive(self)) return;
    self->SelectResolution(key);
    self->ShowButton(self->_cancelBtn, true);
  };
  if (PresentConfirm) {
    PresentConfirm(text, accept);
  } else {
    Log::Info("VideoDownloader: no confirmation popup is installed; the choice of {} is taken", key);
    accept();
  }
}

void VideoDownloader::SelectResolution(const std::string& key) {
  _selectedResolutionKey = key;
  SaveProgress();  // before the first byte, so a restart resumes at once
  StartDownload(key);
}

// Cancelling has to come before the new pass: DownloadFiles replaces the cancellation source, and
// an old pass whose source was merely replaced would go on writing to the same zips.
void VideoDownloader::StartDownload(const std::string& key) {
  SetButtonInteract(false);
  ShowButton(_resumeBtn, false);
  ShowButton(_cancelBtn, true);
  CancelDownload();
  _passTask = DownloadFiles(key);
}

void VideoDownloader::SetButtonInteract(bool value) {
  for (const auto& button : resolutionButtons) SetInteractable(button, value);
}

void VideoDownloader::ResumeDownload() {
  // Hidden at once, so a second press cannot start another load; a failure shows it again.
  ShowButton(_resumeBtn, false);
  _manifestTask = LoadManifest();
}

void VideoDownloader::CancelDownload() {
  // No source means no pass to stop, so repeated calls do nothing. A pass holds its own copy of
  // the token, which stays cancelled after the source is dropped.
  if (!_downloadCTS) return;
  _downloadCTS->Cancel();
  _downloadCTS.reset();
  Log::Info("[Downloader] Download cancelled");
}

// ---- the pass

Task<void> VideoDownloader::DownloadFiles(std::string key) {
  // Keeps the component in memory over all the awaits of the pass.
  auto self = std::static_pointer_cast<VideoDownloader>(shared_from_this());
  _downloadCTS = std::make_unique<Engine::CancellationTokenSource>();
  CancellationToken token = _downloadCTS->Token();
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running{_passRunning};
  // A copy, because another manifest load could replace _groups while this pass is waiting. The
  // key must be present, or at() throws.
  const DownloadVideo::ResolutionGroup group = _groups.at(key);
  std::vector<PassFile> files;
  for (const auto& listed : group.files) {
    std::string reason;
    // All paths are checked before the first byte is fetched, so one refused path fails the pass
    // without leaving half a pack behind.
    auto places = DownloadVideo::ResolvePackFile(DataPath(), manifestUrl, listed.path, &reason);
    if (!places) {
      Log::Error("VideoDownloader: the manifest path \"{}\" is refused: {}", listed.path, reason);
      Fail("Download failed");
      co_return;
    }
    files.push_back({listed, *places, nullptr});
  }
  // A negative size in the manifest would turn into a huge unsigned number, so it counts as zero.
  _totalBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(0, group.total_size));
  // Sizes come from the disk, so a listed zip that has been unpacked and deleted adds nothing
  // here, though it still counts in the number of files.
  _downloadedBytes = CalculateDownloadedBytes(files);
  int count = static_cast<int>(std::count_if(
      files.begin(), files.end(), [&](const PassFile& f) { return _completedFiles.contains(f.places.relative); }));
  const int fileCount = static_cast<int>(files.size());
  UpdateCount(count, fileCount);
  // The dots run beside the pass and end with its token. In DEBUG the status line shows file names
  // instead, which the dots would overwrite.
  if (!DEBUG) _dotsTask = DownloadingDots(token);
  _lastTime = Engine::Runtime::Current().Time().Time;
  _lastBytes = 0;

  for (auto& file : files) {
    // Listed zips are not fetched again but stay in files, because ExtractPass still has to look
    // at them.
    if (_completedFiles.contains(file.places.relative)) continue;
    std::string error;
    if (!Files::CreateDirectories(file.places.zip.parent_path(), &error)) {
      Log::Error("VideoDownloader: {}", error);
      Fail("Download failed");
      co_return;
    }
    if (DEBUG) Status("Downloading: " + file.listed.name);
    // The fetch reports bytes of its own zip, so the earlier ones are added: with 300 done and 50
    // of this zip, the total is 350. Setting the sum instead of adding to it keeps repeated
    // reports from counting twice.
    const std::uint64_t before = _downloadedBytes;
    auto onProgress = [weak = std::weak_ptr<VideoDownloader>(self), before](std::uint64_t bytes, std::uint64_t) {
      if (auto s = weak.lock()) {
        s->_downloadedBytes = bytes + before;
        s->UpdateSpeed(s->_downloadedBytes);
      }
    };
    file.staging = MakeStaging(file.places.zip);
    try {
      auto fetch = DownloadZipFromR2(file.places.url, file.places.zip, onProgress, token, file.staging);
      co_await fetch;
    } catch (const Engine::OperationCanceledException&) {
      // No failure is shown for a cancel; whoever cancelled takes care of the buttons.
      co_return;
    } catch (const std::exception& e) {
      Log::Error("VideoDownloader: {} failed: {}", file.listed.path, e.what());
      Fail("Download failed");
      co_return;
    }
    // Set from the real length once more, since a zip that was already whole makes no progress
    // report.
    _downloadedBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(0, Files::SizeOf(file.places.zip))) + before;
    _completedFiles.insert(file.places.relative);
    // Saved after each zip, so a restart repeats at most the unfinished one, and that from its
    // last accepted chunk.
    SaveProgress();
    UpdateCount(++count, fileCount);
  }
  if (_downloadCTS) _downloadCTS->Cancel();  // ends the dots
  // The old token is used up by ending the dots; the new source is what the cancel button acts on
  // during the extraction.
  _downloadCTS = std::make_unique<Engine::CancellationTokenSource>();
  token = _downloadCTS->Token();
  _downloadedBytes = _totalBytes;
  if (Engine::Alive(progressSlider)) progressSlider->SetValue(1);
  Status("Unzipping files");
  if (Engine::Alive(speedText)) speedText->SetText("0 MB/s");
  if (Engine::Alive(sizeText)) sizeText->SetText("0 MB/s " + _onlySize);

  bool extracted = false;
  try {
    // The list is passed by reference, which holds because this coroutine keeps it until the pass
    // has been awaited.
    auto pass = ExtractPass(files, token);
    extracted = co_await pass;
  } catch (const Engine::OperationCanceledException&) {
    co_return;
  }
  if (!extracted) {
    Fail("Download failed");
    co_return;
  }
  // No source remains after the pass, so a later CancelDownload finds nothing to cancel.
  _downloadCTS.reset();
  Status("Download complete");
  // Comes before the save, so that the record holds the finished flag and the next start skips the
  // manifest.
  SetCompletedAll(true);
  SaveProgress();
}

std::shared_ptr<VideoDownloader::Staging> VideoDownloader::MakeStaging(const std::filesystem::path& zip) const {
  // Only where the disk holds the staged copy beside everything still to fetch.
  const std::uint64_t remaining = _totalBytes > _downloadedBytes ? _totalBytes - _downloadedBytes : 0;
  const std::int64_t free = Engine::QueryStorageSpace(DataPath()).AvailableBytes;
  // With 1 GiB still to fetch, 2 GiB plus 64 MiB must be free: one share for the zips, one for the
  // staged copy and the margin. An unknown free space counts as too little.
  if (free < 0 || static_cast<std::uint64_t>(free) < 2 * remaining + kStagingMargin) return nullptr;
  // A folder per pass, so a job of a cancelled pass never writes where this one reads.
  static std::atomic<int> passes{0};
  const auto root = StagingRoot(zip);
  std::error_code ec;
  // Clears what an interrupted run may have left; the error code keeps a failure from throwing.
  std::filesystem::remove_all(root, ec);
  auto staging = std::make_shared<Staging>();
  staging->early = std::make_shared<Engine::EarlyExtraction>(zip, root / std::to_string(++passes));
  return staging;
}

Task<bool> VideoDownloader::ExtractPass(std::vector<PassFile>& files, CancellationToken token) {
  // Returns false when the pass must be reported as failed, while a cancel leaves as an exception.
  // Files dropped from _completedFiles here are fetched again by the next resume.
  auto self = std::static_pointer_cast<VideoDownloader>(shared_from_this());
  for (auto& file : files) {
    const auto zip = file.places.zip;
    std::shared_ptr<Engine::EarlyExtraction> early;
    if (file.staging && file.staging->job) {
      // The last offer may still be unpacking, and the extraction must not read the staging folder
      // while it is being written.
      co_await *file.staging->job;
      early = file.staging->early;
    }
    Log::Info("Unzipping: " + file.listed.name);
    if (!Files::Exists(zip)) {
      // Extracted in an earlier run only when its folder is there; otherwise fetch it again.
      Log::Error("Zip file not found: " + zip.string());
      // Covers a run that closed after this zip was deleted but before the whole pack was recorded
      // as finished.
      if (Files::IsDirectory(file.places.extract)) continue;
      _completedFiles.erase(file.places.relative);
      SaveProgress();
      co_return false;
    }
    auto fraction = std::make_shared<std::atomic<double>>(0.0);
    // Captured by value, because the worker must not depend on this coroutine's locals.
    auto job = Engine::Runtime::Current().RunOnWorker([zip, target = file.places.extract, fraction, early] {
      DownloadVideo::ExtractOutcome outcome = DownloadVideo::ExtractZip(zip, target, *fraction, early.get());
      // This pass's staging, and any an earlier run left when it closed before this point.
      if (early) early->Discard();
      std::error_code ec;
      std::filesystem::remove_all(StagingRoot(zip), ec);
      return outcome;
    });
    const DownloadVideo::ExtractOutcome outcome = co_await job;
    // The worker's extraction runs to its end even after a cancel. Leaving here keeps the zip and
    // its entry, so the next pass can unpack it without fetching.
    token.ThrowIfCancellationRequested();
    if (outcome.Result == ExtractResult::CorruptArchive) {
      Log::Error("VideoDownloader: {} is damaged ({}); deleted to be fetched again", file.listed.path, outcome.Error);
      // A damaged zip goes together with its entry: left on disk, its full length would make the
      // next fetch take it for complete.
      Files::RemoveQuietly(zip);
      _completedFiles.erase(file.places.relative);
      SaveProgress();
      co_return false;
    }
    // The zip itself is not at fault, as with a full disk, so it stays listed and a resume only
    // repeats the extraction.
    if (outcome.Result == ExtractResult::WriteFailed) {
      Log::Error("VideoDownloader: extracting {} failed: {}", file.listed.path, outcome.Error);
      co_return false;
    }
    // Deleted only after a successful extraction, which frees its space before the next zip is
    // unpacked.
    auto remove = Engine::Runtime::Current().RunOnWorker([zip] { Files::RemoveQuietly(zip); });
    co_await remove;
    Log::Info("Unzip completed and zip deleted");
    _unzippedFiles.insert(file.listed.name);
  }
  co_return true;
}

Task<void> VideoDownloader::DownloadingDots(CancellationToken token) {
  auto self = std::static_pointer_cast<VideoDownloader>(shared_from_this());
  int dots = 1;
  try {
    while (true) {
      Status("Downloading" + std::string(static_cast<std::size_t>(dots), '.'));
      // Runs through 1, 2, 3 and 0 dots, one step every half second.
      dots = (dots + 1) % 4;
      co_await Engine::Delay(0.5, token);
    }
  } catch (const Engine::OperationCanceledException&) {
  }
}

// ---- one zip

Task<void> VideoDownloader::DownloadZipFromR2(std::string url, std::filesystem::path savePath,
                                              std::function<void(std::uint64_t, std::uint64_t)> onProgress,
                                              CancellationToken token, std::shared_ptr<Staging> staging) {
  // Sizes the remote zip, then appends chunks until the local length equals it. Failure leaves as
  // FetchError and cancellation as OperationCanceledException, and both keep the accepted chunks
  // for the next try.
  auto self = std::static_pointer_cast<VideoDownloader>(shared_from_this());
  auto sizeTask = GetRemoteFileSize(url, token);
  const std::int64_t total = co_await sizeTask;
  // A missing file reports a negative size, which here means starting at zero.
  std::int64_t downloaded = std::max<std::int64_t>(0, Files::SizeOf(savePath));
  if (downloaded > total) {
    // Longer than the server's zip: a leftover of another pack, not a prefix of this one.
    Log::Warning("[Downloader] {} is longer than the server's zip; fetched anew", savePath.string());
    Files::RemoveQuietly(savePath);
    downloaded = 0;
  }
  std::int64_t chunkSize = DEFAULT_CHUNK_SIZE;
  Log::Info("[Downloader] Total Size: {} MB", total / static_cast<std::int64_t>(MB));
  Log::Info("[Downloader] Resume From: {} MB", downloaded / static_cast<std::int64_t>(MB));
  std::int64_t sincePause = 0;
  // The waits after an answer count from the frame it came in, not from the later frame that
  // hands it over, so each costs what it says and no frame more.
  double waitedUntil = 0;
  std::optional<Engine::Job<std::string>> sync;
  while (downloaded < total) {
    // Both ends are inclusive, as the Range header has them: 25 bytes in chunks of 10 are fetched
    // as 0-9, 10-19 and 20-24.
    const std::int64_t end = std::min(downloaded + chunkSize - 1, total - 1);
    bool success = false;
    for (int attempt = 1; attempt <= MAX_RETRY && !success; ++attempt) {
      token.ThrowIfCancellationRequested();
      // The call sets waitedUntil to the game time of its answer, and the waits below are added to
      // that.
      auto chunk = DownloadChunk(url, savePath, downloaded, end, total, waitedUntil, token);
      success = co_await chunk;
      if (success) {
        const bool whole = end + 1 >= total;
        // Each chunk starts for the disk at once, so the sync of the whole zip, started with
        // the last one, has little left to wait for.
        if (whole) sync = SyncZip(savePath);
        else
          Engine::Runtime::Current().RunOnWorker([savePath, start = downloaded, length = end + 1 - downloaded] {
            auto zip = Files::OpenFile::Open(savePath, Files::OpenFile::Mode::Read);
            if (zip.IsOpen()) zip.StartWriteBack(static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(length));
          });
        // Offered after acceptance only, so the staging never reads bytes that could still be cut
        // off. The offered value is the zip's whole length so far, not the chunk's.
        if (staging) staging->Offer(static_cast<std::uint64_t>(end + 1), whole);
      }
      // Every try is followed by 40 ms, a failed one by another 1.5 s, so a retry starts 1.54 s
      // after the failed answer.
      waitedUntil += 0.040;
      co_await DelayUntil(waitedUntil, token);
      if (success) break;
      Log::Warning("[Downloader] Chunk failed ({}MB) retry {}", chunkSize / static_cast<std::int64_t>(MB), attempt);
      waitedUntil += 1.5;
      co_await DelayUntil(waitedUntil, token);
    }
    if (!success) {
      // When all tries at the large size fail, the same position gets a fresh set of tries with
      // the smaller one. If those fail too, the condition is false and the fetch gives up.
      if (chunkSize > FALLBACK_CHUNK_SIZE) {
        Log::Warning("[Downloader] Reducing chunk size to 10MB and retrying...");
        chunkSize = FALLBACK_CHUNK_SIZE;
        continue;
      }
      throw DownloadVideo::FetchError("[Downloader] Download failed permanently (curl 56 safe exit)");
    }
    // Counts the nominal chunk size, even for a shorter last chunk. With chunks of 10 MiB the
    // pause comes after the fifteenth.
    sincePause += chunkSize;
    if (sincePause >= kRefreshThreshold) {
      waitedUntil += 0.2;
      co_await DelayUntil(waitedUntil, token);
      sincePause = 0;
    }
    // The length on disk decides where the next chunk starts, not the sum of what was asked for.
    downloaded = Files::SizeOf(savePath);
    if (onProgress) onProgress(static_cast<std::uint64_t>(downloaded), static_cast<std::uint64_t>(total));
  }
  // A zip that was already whole never entered the loop and so made no offer; this one lets its
  // entries be staged as well.
  if (staging && !staging->job) staging->Offer(static_cast<std::uint64_t>(downloaded), true);
  // On disk before the progress file lists the zip.
  if (!sync) sync = SyncZip(savePath);
  // A failed sync fails the whole fetch, so the caller does not list the zip as complete.
  const std::string syncError = co_await *sync;
  if (!syncError.empty()) throw DownloadVideo::FetchError("[Downloader] " + syncError);
  Log::Info("[Downloader] Download completed successfully");
}

Task<std::int64_t> VideoDownloader::GetRemoteFileSize(std::string url, CancellationToken token) {
  auto self = std::static_pointer_cast<VideoDownloader>(shared_from_this());
  // Up to three tries, each limited to 30 s and followed by a second's wait. Cancelling during
  // that wait throws out of the loop.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Engine::HttpRequestOptions options;
    options.Url = url;
    options.Method = Engine::HttpMethod::Head;
    options.Timeout = kHeadTimeout;
    options.Token = token;
    auto request = Http().Send(std::move(options));
    const Engine::HttpResponse response = co_await request;
    if (response.Succeeded()) {
      auto length = response.Headers.Get("Content-Length");
      if (length && !length->empty()) {
        try {
          std::size_t used = 0;
          const long long value = std::stoll(*length, &used);
          // Zero is refused here along with partial numbers such as "12ab", because a total of
          // zero would make any local zip look too long.
          if (used == length->size() && value > 0) co_return value;
        } catch (const std::exception&) {
        }
      }
    }
    co_await Engine::DelayMilliseconds(1000, token);
  }
  throw DownloadVideo::FetchError("Failed to get remote file size after retries.");
}

// Only whole accepted chunks stay in the zip, so its length stays the resume point. The answer
// is written into the zip at its end (no chunk is held in memory or copied again); a try that
// fails is cut back by the client, one whose answer is not the range asked is cut back here.
Task<bool> VideoDownloader::DownloadChunk(std::string url, std::filesystem::path path, std::int64_t start,
                                          std::int64_t end, std::int64_t total, double& answeredAt,
                                          CancellationToken token) {
  auto self = std::static_pointer_cast<VideoDownloader>(shared_from_this());
  // An answer with the whole file is acceptable only when this chunk is the whole file, as with
  // 0-499 of 500 bytes.
  const bool wholeAllowed = start == 0 && end == total - 1;
  Engine::HttpRequestOptions options;
  options.Url = url;
  // Compression is declined, since ranges and lengths have to count the zip's own bytes.
  options.Headers = {{"Range", fmt::format("bytes={}-{}", start, end)}, {"Accept-Encoding", "identity"}};
  options.File = path;
  // Writing starts where the accepted bytes end, so start must equal the zip's present length.
  options.FileOffset = start;
  options.SyncFile = false;  // the zip is synced once whole
  options.Token = token;
  Engine::HttpRequest request = Http().Send(std::move(options));
  bool stalled = false;
  auto transfer = AwaitWatched(request, stalled, answeredAt, [request, wholeAllowed] {
    // Without this the server would send the file from its first byte, to be written behind the
    // chunks already there; the status alone is enough to stop it early.
    return !wholeAllowed && request.StatusCode() == 200;  // the Range was ignored
  });
  const Engine::HttpResponse response = co_await transfer;
  if (!response.Succeeded()) {
    Log::Warning("[Downloader] Error: " + (stalled ? std::string("no bytes received for 8 s")
                                           : response.StatusCode == 200
                                               ? std::string("the server ignored the Range header")
                                               : response.ErrorText()));
    co_return false;
  }
  // What this answer added to the zip, measured on disk and compared with the range that was asked
  // for.
  const std::int64_t length = Files::SizeOf(path) - start;
  if (auto wrong = DownloadVideo::CheckRangedAnswer(
          response.StatusCode, response.Headers, std::max<std::int64_t>(0, length), start, end, total, wholeAllowed)) {
    std::error_code ec;
    // Restores the length from before the try, so that the next one appends at the right place.
    // With nothing added there is nothing to cut.
    if (length > 0) std::filesystem::resize_file(path, static_cast<std::uintmax_t>(start), ec);
    if (ec)
      Log::Error("[Downloader] Error: {} could not be cut back to {} bytes: {}", path.string(), start, ec.message());
    Log::Warning("[Downloader] Error: " + *wrong);
    co_return false;
  }
  co_return true;
}

// ---- progress and panel

void VideoDownloader::LoadProgress() {
  // A missing, unreadable or unparsable record leaves the members as they are, which at start
  // means no choice and no finished files.
  const auto path = ProgressFilePath();
  if (!Files::Exists(path)) return;
  std::string text;
  if (!Files::ReadText(path, text)) return;
  auto data = DownloadVideo::ParseProgress(text);
  if (!data) {
    Log::Error("VideoDownloader: {} is not a progress record; starting over", path.string());
    return;
  }
  _completedFiles = data->completed;
  _selectedResolutionKey = data->selected_resolution;
  _isCompletedAll = data->completed_all;
}

void VideoDownloader::SaveProgress() {
  // Writes a full snapshot each time, so members must be changed before the call; a change made
  // afterwards waits for the next save.
  DownloadVideo::DownloadProgressData data;
  data.selected_resolution = _selectedResolutionKey;
  data.completed = _completedFiles;
  data.unzipped = _unzippedFiles;
  data.completed_all = _isCompletedAll;
  Engine::FileWriter::Shared().Write(ProgressFilePath(), DownloadVideo::ProgressToJson(data));
}

std::uint64_t VideoDownloader::CalculateDownloadedBytes(const std::vector<PassFile>& files) const {
  std::uint64_t sum = 0;
  for (const auto& f : files)
    if (_completedFiles.contains(f.places.relative)) {
      const std::int64_t size = Files::SizeOf(f.places.zip);
      // A zip that no longer exists has a negative size, which must not reach the unsigned sum.
      if (size > 0) sum += static_cast<std::uint64_t>(size);
    }
  return sum;
}

void VideoDownloader::DeleteAllFiles() {
  // Stops the pass first, so it does not go on fetching into the folder that is about to be
  // removed.
  CancelDownload();
  // Everything under Videos goes, partial zips included: a zip left behind would be resumed by
  // its length with another pack's bytes.
  std::error_code ec;
  std::filesystem::remove_all(DataPath() / "Videos", ec);
  if (ec) Log::Error("VideoDownloader: could not delete the videos: {}", ec.message());
  // A save may still be on its way to the disk; deleting before it lands would let the old record
  // reappear.
  Engine::FileWriter::Shared().WaitFor(ProgressFilePath());
  Files::RemoveQuietly(ProgressFilePath());
  SetButtonInteract(true);
  _completedFiles.clear();
  // With no key left, the manifest load below ends in a new choice instead of a resumed download.
  _selectedResolutionKey.clear();
  SetCompletedAll(false);
  ShowButton(_resumeBtn, false);
  ShowButton(_cancelBtn, false);
  SetInteractable(_deleteAllFilesBtn, false);
  _downloadedBytes = _totalBytes = 0;
  // The component is passed as a parameter, so the coroutine keeps it for the second it waits. A
  // capture would be lost with the temporary lambda.
  [](std::shared_ptr<VideoDownloader> self) -> Task<void> {
    co_await Engine::Delay(1.0);
    if (Engine::Alive(self)) self->_manifestTask = self->LoadManifest();
  }(std::static_pointer_cast<VideoDownloader>(shared_from_this()))
                                                   .Forget();
}

void VideoDownloader::ExtractedFiles() {
  const auto base = DataPath();
  std::string reason;
  auto folder = Files::ResolveInside(base, _zipDirectory, &reason);
  // The folder and the name are checked separately, and the name comes without its extension:
  // "pack" stands for "pack.zip" in that folder. An empty name gives no reason of its own, so the
  // log supplies one.
  if (!folder || _zipName.empty() || !DownloadVideo::IsSafeRelativePath(_zipName, &reason)) {
    Log::Error("VideoDownloader: the unzip button's zip is refused: {}", reason.empty() ? "no name" : reason);
    return;
  }
  const auto zip = *folder / (_zipName + ".zip");
  // Shared, so the counter that the worker writes to exists for as long as the job does.
  auto fraction = std::make_shared<std::atomic<double>>(0.0);
  [](std::filesystem::path z, std::filesystem::path target, std::shared_ptr<std::atomic<double>> f) -> Task<void> {
    auto job =
        Engine::Runtime::Current().RunOnWorker([z, target, f] { return DownloadVideo::ExtractZip(z, target, *f); });
    const auto outcome = co_await job;
    if (outcome.Result != ExtractResult::Success) Log::Error("VideoDownloader: unzip failed: {}", outcome.Error);
  }(zip, *folder, fraction)
                                                                                                           .Forget();
}

void VideoDownloader::GoToStarter() {
  // Switched off before loading starts, so a second press cannot request the scene again.
  SetInteractable(_playBtn, false);
  [](std::shared_ptr<VideoDownloader> self) -> Task<void> {
    auto load = SceneFlow::Instance()->AddressableLoadScene("Starter", Engine::LoadSceneMode::Single, true, 100);
    auto loaded = co_await load;
    if (!loaded.IsValid()) Log::Error("VideoDownloader: the scene 'Starter' could not be loaded");
    if (Engine::Alive(self)) Engine::GameObject::Destroy(self->OwnerRef());
  }(std::static_pointer_cast<VideoDownloader>(shared_from_this()))
                                                   .Forget();
}

void VideoDownloader::UpdateCount(int current, int total) {
  if (Engine::Alive(countText)) countText->SetText(fmt::format("Downloaded: {}/{}", current, total));
}

void VideoDownloader::UpdateSpeed(std::uint64_t currentBytes) {
  const double now = Engine::Runtime::Current().Time().Time;
  const double elapsed = now - _lastTime;
  // Samples cover at least one second; calls in between change nothing, not even the bar.
  if (elapsed < 1.0) return;
  // The count can go back when a zip is fetched anew. The subtraction below is unsigned and would
  // wrap, so a new baseline is taken and no sample is made.
  if (currentBytes < _lastBytes) {
    _lastBytes = currentBytes;
    _lastTime = now;
    return;
  }
  const float sample = std::clamp(static_cast<float>(static_cast<double>(currentBytes - _lastBytes) / elapsed / MB),
                                  0.0f, MAX_REASONABLE_MBPS);
  _speedSamples.push_back(sample);
  while (_speedSamples.size() > SPEED_SAMPLE_COUNT) _speedSamples.pop_front();
  // The speed shown is the mean of the kept samples: 10 and 20 MB/s give 15.0. Since a sample was
  // just added, the divisor is not zero.
  const float speed =
      std::accumulate(_speedSamples.begin(), _speedSamples.end(), 0.0f) / static_cast<float>(_speedSamples.size());
  auto mb = [](std::uint64_t bytes) { return Engine::Localization::FormatFixed(static_cast<double>(bytes) / MB, 0); };
  // Kept in a member because DownloadFiles shows it again beside "0 MB/s" while unzipping.
  _onlySize = mb(_downloadedBytes) + "/" + mb(_totalBytes) + " MB";
  if (Engine::Alive(sizeText)) sizeText->SetText(Engine::Localization::FormatFixed(speed, 1) + " MB/s " + _onlySize);
  if (Engine::Alive(progressSlider))
    progressSlider->SetValue(_totalBytes == 0 ? 0.0f
                                              : static_cast<float>(static_cast<double>(_downloadedBytes) /
                                                                   static_cast<double>(_totalBytes)));
  _lastTime = now;
  _lastBytes = currentBytes;
}

// The shared end of a failed pass: the source is dropped and the panel is left with resume and
// delete. The completed list stays, so resuming continues from it.
void VideoDownloader::Fail(const std::string& why) {
  if (_downloadCTS) _downloadCTS->Cancel();  // ends the dots
  _downloadCTS.reset();
  Status(why);
  ShowButton(_cancelBtn, false);
  ShowButton(_resumeBtn, true);
  SetInteractable(_deleteAllFilesBtn, true);
}

void VideoDownloader::SetCompletedAll(bool value) {
  // Playing and deleting both follow the flag. It is not saved here; that is up to the caller.
  _isCompletedAll = value;
  SetInteractable(_playBtn, value);
  SetInteractable(_deleteAllFilesBtn, value);
}

void VideoDownloader::Status(const std::string& text) {
  // A label the scene does not set, or one already destroyed, is passed over, so the download does
  // not depend on it.
  if (Engine::Alive(statusText)) statusText->SetText(text);
}

void VideoDownloader::ShowButton(const Engine::Ref<Engine::Button>& button, bool shown) {
  if (Engine::Alive(button)) button->Owner().SetActive(shown);
}

void VideoDownloader::SetInteractable(const Engine::Ref<Engine::Button>& button, bool value) {
  if (Engine::Alive(button)) button->SetInteractable(value);
}

Engine::HttpClient& VideoDownloader::Http() {
  // One client, made at the first request, serves the manifest, the size queries and the chunks.
  if (!_http) _http = std::make_unique<Engine::HttpClient>();
  return *_http;
}

void RegisterVideoDownloaderComponents() { Engine::ComponentRegistry::Global().Register<VideoDownloader>(); }

}  // namespace Halfday
