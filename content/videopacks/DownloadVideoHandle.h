#pragma once
// The video pack download: decides on each main-menu entry whether the packs of the chosen
// resolution are on the device; otherwise loads the server's manifest, has the player choose
// a resolution (or resumes the saved one), fetches every missing zip (ZipFetch.h), verifies
// and extracts it into "Videos" and deletes it. Progress survives an interrupted run in
// "downloaded_files.json".
//
// One pass runs at a time: starting one cancels the previous pass and waits until it and its
// fetch have ended. The work runs in tasks that hold the shared state, so destroying the
// component (which cancels) never leaves them pointing at freed memory.
#include "content/videopacks/CallbackList.h"
#include "content/videopacks/VideoManifest.h"
#include "content/videopacks/ZipFetch.h"
#include "core/singletons/MonoSingleton.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Subject.h"
#include "engine/reactive/Unit.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Halfday::DownloadVideo {

class DownloadVideoHandle : public MonoSingleton<DownloadVideoHandle> {
  HALFDAY_COMPONENT(DownloadVideoHandle, "Halfday::DownloadVideo::DownloadVideoHandle")

 public:
  static constexpr std::uint64_t MB = 1048576;
  static constexpr int SPEED_SAMPLE_COUNT = 5;
  static constexpr double MAX_REASONABLE_MBPS = 200;
  // Game seconds the manifest request may take before it is given up.
  static constexpr double MANIFEST_TIMEOUT_SECONDS = 30;

  static inline Engine::Subject<Engine::Unit> OnSelectResolution{"DownloadVideoHandle.OnSelectResolution"};
  static inline Engine::Subject<Engine::Unit> OnStartDownload{"DownloadVideoHandle.OnStartDownload"};
  static inline Engine::Subject<Engine::Unit> OnDownloadComplete{"DownloadVideoHandle.OnDownloadComplete"};
  static inline Engine::Subject<Engine::Unit> OnProgressCompleted{"DownloadVideoHandle.OnProgressCompleted"};
  // A check or pass that ended without the packs (the manifest failed, a zip failed, ...), with
  // the reason; the screens waiting for OnProgressCompleted go back to the menu on it.
  static inline Engine::Subject<std::string> OnDownloadStopped{"DownloadVideoHandle.OnDownloadStopped"};

  // The manifest address new components start with (the game's command line sets it).
  static inline std::string DefaultManifestUrl;

  // Settings, read when an operation starts. No manifest address is built in.
  std::string manifestUrl = DefaultManifestUrl;
  int maxConcurrentDownloads = 3;
  int retryDelaySeconds = 5;
  int internetCheckIntervalSeconds = 2;
  int maxRetryPerFile = 999;
  bool autoWaitForInternet = true;

  DownloadVideoHandle();
  ~DownloadVideoHandle() override;

  // (downloaded bytes, total bytes)
  CallbackList<std::uint64_t, std::uint64_t>& OnDownloadProgress();
  // (zips extracted so far, fraction of the current zip, zips in the group)
  CallbackList<int, float, int>& OnExtreactProgress();
  // a status text
  CallbackList<std::string>& OnUpdateSpeed();

  void CheckVideoProgress();
  void SelectVideoResolution();
  void Download360p() { ShowDownloadInfo("r360"); }
  void Download480p() { ShowDownloadInfo("r480"); }
  void Download720p() { ShowDownloadInfo("r720"); }
  void Download1080p() { ShowDownloadInfo("r1080"); }
  void Download1440p() { ShowDownloadInfo("r1440"); }
  void Download2160p() { ShowDownloadInfo("r2160"); }
  // The confirmation of a group ("r720"): fresh progress, the key saved, the pass started.
  // False (with a warning) when the loaded manifest has no such group.
  bool ConfirmResolution(const std::string& key);
  // The screen that asks for the confirmation; it calls confirm or cancel.
  using ConfirmPresenter =
      std::function<void(const ResolutionGroup&, std::function<void()> confirm, std::function<void()> cancel)>;
  void SetConfirmPresenter(ConfirmPresenter presenter);

  // The player closed the resolution choice: nothing is downloaded, the check is over and
  // OnProgressCompleted is published (the menu comes back; the next entry asks again).
  void CloseResolutionChoice();
  bool IsProcessing() const;
  void ResumeDownload();
  void CancelDownload();
  void DeleteAllFiles();

  // One zip: manifest path, local zip path. Throws FetchError or OperationCanceledException.
  Engine::Task<void> DownloadZipFromR2(std::string path, std::filesystem::path zipPath, FetchProgress onProgress,
                                       Engine::CancellationToken token);

  const VideoManifest& Manifest() const;
  const std::string& SelectedResolutionKey() const;
  std::uint64_t DownloadedBytes() const;
  std::uint64_t TotalBytes() const;
  // Why the last manifest load or pass stopped without finishing; empty when none did.
  const std::string& LastStopReason() const;
  // HTTP requests in flight (tests and tools pace their clocks by it).
  int RequestsInFlight() const;

  struct Core;

 protected:
  void Init() override;
  void OnDestroy() override;

 private:
  void ShowDownloadInfo(const std::string& key);
  void SyncSettings();

  std::shared_ptr<Core> _core;
};

}  // namespace Halfday::DownloadVideo
