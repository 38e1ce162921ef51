#pragma once
// Application settings: the data folder (everything the game writes stays inside it), the
// assets folder, the frame rate target and the few device settings the game sets.
#include <filesystem>
#include <string>

namespace Engine {

struct ApplicationSettings {
  std::filesystem::path DataDir;    // empty: the default under the user's XDG data folder
  std::filesystem::path AssetsDir;  // empty: HALFDAY_ASSETS_DIR, else the build's assets/
  bool WriteLogFile = false;        // "halfday.log" in the data folder
};

enum class ThreadPriority { Low, BelowNormal, Normal, High };

class Application {
 public:
  explicit Application(const ApplicationSettings& settings);
  ~Application();

  const std::filesystem::path& DataPath() const { return _dataPath; }
  const std::filesystem::path& AssetsPath() const { return _assetsPath; }
  bool IsMobilePlatform() const { return false; }

  // -1: as fast as the backend allows.
  int TargetFrameRate() const { return _targetFrameRate; }
  void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
  // -1: never sleep.
  int SleepTimeout() const { return _sleepTimeout; }
  void SetSleepTimeout(int seconds) { _sleepTimeout = seconds; }
  ThreadPriority BackgroundLoadingPriority() const { return _loadingPriority; }
  void SetBackgroundLoadingPriority(ThreadPriority p) { _loadingPriority = p; }

  static std::filesystem::path DefaultDataPath();
  static std::filesystem::path DefaultAssetsPath();

 private:
  std::filesystem::path _dataPath;
  std::filesystem::path _assetsPath;
  int _targetFrameRate = -1;
  int _sleepTimeout = 0;
  ThreadPriority _loadingPriority = ThreadPriority::Normal;
  bool _logFileOpen = false;
};

}  // namespace Engine
