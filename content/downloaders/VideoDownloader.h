#pragma once
// The download scene's own video-pack downloader: the manifest's zips of one resolution
// fetched one after another as 20 MiB ranged chunks appended to each zip (10 MiB after three
// failed tries), extracted into "Videos", with its progress in "downloaded_files.json" and its
// own panel.
//
// A chunk is appended only when the answer is exactly the bytes asked for (CheckRangedAnswer:
// 206 with the matching Content-Range and length, 200 only for a zip of one chunk at its full
// length); an empty, short, long or whole-file answer, a drop, an error or 8 s without a byte is
// a failed try and leaves nothing in the zip. A chunk is written into the zip at its end by the
// HTTP client and cut back when the try fails; each accepted chunk starts for the disk at once and
// the zip is synced once whole, so the progress file, written atomically afterwards, lists only
// zips whose bytes are on disk; the resume point is the zip's length. The waits after an answer
// count from the frame it came in. While a zip arrives its stored entries are staged on a worker
// (EarlyExtraction, when the disk holds the copy beside what is still to fetch); extraction runs
// on a worker job with the checking extraction (entries kept inside their folder, no symlinks),
// taking a staged file only where the central directory agrees with it; a zip that fails it is
// deleted and fetched again. Manifest
// paths are checked by ResolvePackFile and percent-encoded. Every stop that is not a success
// says "Download failed" and offers the resume button. The popups come from presenters the
// screens install, so content/ does not include screens/.
#include "content/videopacks/VideoManifest.h"
#include "engine/http/HttpClient.h"
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Halfday {

class VideoDownloader : public Engine::Component {
  HALFDAY_COMPONENT(VideoDownloader, "Halfday::VideoDownloader")

 public:
  static constexpr std::uint64_t MB = 1048576;
  static constexpr std::int64_t DEFAULT_CHUNK_SIZE = 20971520;
  static constexpr std::int64_t FALLBACK_CHUNK_SIZE = 10485760;
  static constexpr int MAX_RETRY = 3;
  static constexpr std::size_t SPEED_SAMPLE_COUNT = 5;
  static constexpr float MAX_REASONABLE_MBPS = 200.0f;
  static constexpr double StallSeconds = 8.0;

  // The disk-information popup: its text, and what accepting does. Installed by the screens.
  using ConfirmPresenter = std::function<void(const std::string& text, std::function<void()> accept)>;
  // A message popup with one button per (label, action); each button also closes it.
  using MessagePresenter = std::function<void(const std::string& message,
                                              std::vector<std::pair<std::string, std::function<void()>>> buttons)>;
  static inline ConfirmPresenter PresentConfirm;
  static inline MessagePresenter PresentMessage;

  static void DescribeFields(Engine::FieldList<VideoDownloader>& f);

  bool DEBUG = false;
  std::vector<Engine::Ref<Engine::Button>> resolutionButtons;
  std::string manifestUrl;
  Engine::Ref<Engine::GameObject> panelDownload;
  Engine::Ref<Engine::Slider> progressSlider;
  Engine::Ref<Engine::Text> statusText, countText, speedText, sizeText;
  Engine::Ref<Engine::Button> _playBtn, _resumeBtn, _cancelBtn, _unzipBtn, _deleteAllFilesBtn;
  std::string _zipDirectory, _zipName;

  void Download320p() { ShowDownloadInfo("r320"); }
  void Download480p() { ShowDownloadInfo("r480"); }
  void Download720p() { ShowDownloadInfo("r720"); }
  void Download1080p() { ShowDownloadInfo("r1080"); }
  void Download1440p() { ShowDownloadInfo("r1440"); }
  void Download2160p() { ShowDownloadInfo("r2160"); }
  // A group that is absent or lists no files is refused at its button.
  void ShowDownloadInfo(const std::string& key);
  void SelectResolution(const std::string& key);
  void StartDownload(const std::string& key);
  void SetButtonInteract(bool value);
  void ResumeDownload();
  void CancelDownload();
  void DeleteAllFiles();
  void ExtractedFiles();
  void GoToStarter();
  void UpdateCount(int current, int total);
  void UpdateSpeed(std::uint64_t currentBytes);

  // The state the panel shows; tests read it.
  const std::set<std::string>& CompletedFiles() const { return _completedFiles; }
  const std::set<std::string>& UnzippedFiles() const { return _unzippedFiles; }
  const std::string& SelectedResolutionKey() const { return _selectedResolutionKey; }
  bool IsCompletedAll() const { return _isCompletedAll; }
  bool IsBusy() const { return _manifestRunning || _passRunning; }
  std::filesystem::path ProgressFilePath() const;
  std::uint64_t DownloadedBytes() const { return _downloadedBytes; }

  // The answer to one ranged request, exactly as asked or refused (why in error).
  struct ChunkAnswer {
    bool ok = false;
    std::string error;
  };

 protected:
  void FirstFrame() override;
  void OnDestroy() override;

 private:
  struct PassFile;
  struct Staging;
  Engine::Task<void> LoadManifest();
  Engine::Task<void> DownloadFiles(std::string key);
  Engine::Task<void> DownloadingDots(Engine::CancellationToken token);
  Engine::Task<void> DownloadZipFromR2(std::string url, std::filesystem::path savePath,
                                       std::function<void(std::uint64_t, std::uint64_t)> onProgress,
                                       Engine::CancellationToken token, std::shared_ptr<Staging> staging);
  Engine::Task<std::int64_t> GetRemoteFileSize(std::string url, Engine::CancellationToken token);
  // answeredAt: the game time of the frame the answer ended in.
  Engine::Task<bool> DownloadChunk(std::string url, std::filesystem::path path, std::int64_t start, std::int64_t end,
                                   std::int64_t total, double& answeredAt, Engine::CancellationToken token);
  Engine::Task<bool> ExtractPass(std::vector<PassFile>& files, Engine::CancellationToken token);
  std::shared_ptr<Staging> MakeStaging(const std::filesystem::path& zip) const;
  Engine::Task<void> AfterCancelClick();
  void OnInternetNotReachable();
  void LoadProgress();
  void SaveProgress();
  std::uint64_t CalculateDownloadedBytes(const std::vector<PassFile>& files) const;
  void Fail(const std::string& why);
  void SetCompletedAll(bool value);
  void Status(const std::string& text);
  void ShowButton(const Engine::Ref<Engine::Button>& button, bool shown);
  void SetInteractable(const Engine::Ref<Engine::Button>& button, bool value);
  void ListenTo(const Engine::Ref<Engine::Button>& button, void (VideoDownloader::*call)());
  Engine::HttpClient& Http();

  std::map<std::string, DownloadVideo::ResolutionGroup> _groups;
  bool _manifestLoaded = false;
  std::set<std::string> _completedFiles;
  std::set<std::string> _unzippedFiles;
  bool _isCompletedAll = false;
  std::uint64_t _downloadedBytes = 0, _totalBytes = 0;
  double _lastTime = 0;
  std::uint64_t _lastBytes = 0;
  std::string _selectedResolutionKey;
  std::string _onlySize;
  std::deque<float> _speedSamples;
  bool _messageOpen = false;
  bool _manifestRunning = false;
  bool _passRunning = false;

  std::unique_ptr<Engine::HttpClient> _http;
  std::unique_ptr<Engine::CancellationTokenSource> _downloadCTS;
  Engine::Task<void> _manifestTask, _passTask, _dotsTask;
  std::vector<std::pair<Engine::Ref<Engine::Button>, int>> _clickListeners;
};

void RegisterVideoDownloaderComponents();

}  // namespace Halfday
