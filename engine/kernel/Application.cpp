/*
 * Settles the data and assets folders at construction: explicit settings first, then environment
 * variables, then fixed fallbacks. A folder or log file that cannot be made is logged and
 * construction goes on, so DataPath() may name a folder that does not exist.
 */
#include "engine/kernel/Application.h"

#include "engine/kernel/Log.h"

#include <cstdlib>
#include <system_error>

#ifndef HALFDAY_DEFAULT_ASSETS_DIR
#define HALFDAY_DEFAULT_ASSETS_DIR "assets"
#endif

namespace Engine {

std::filesystem::path Application::DefaultDataPath() {
  // An empty variable counts as unset; XDG_DATA_HOME=/d gives /d/halfday.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "halfday";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "halfday";
  return std::filesystem::current_path() / "halfday-data";
}

std::filesystem::path Application::DefaultAssetsPath() {
  if (const char* env = std::getenv("HALFDAY_ASSETS_DIR"); env && *env) return env;
  return HALFDAY_DEFAULT_ASSETS_DIR;
}

Application::Application(const ApplicationSettings& settings)
    : _dataPath(settings.DataDir.empty() ? DefaultDataPath() : settings.DataDir),
      _assetsPath(settings.AssetsDir.empty() ? DefaultAssetsPath() : settings.AssetsDir) {
  std::error_code ec;
  // Must come before the log file is opened, which needs the folder.
  std::filesystem::create_directories(_dataPath, ec);
  if (ec) Log::Error("Cannot create the data folder {}: {}", _dataPath.string(), ec.message());
  if (settings.WriteLogFile) {
    _logFileOpen = Log::OpenFile((_dataPath / "halfday.log").string());
    if (!_logFileOpen) Log::Error("Cannot open the log file in {}", _dataPath.string());
  }
}

Application::~Application() {
  if (_logFileOpen) Log::OpenFile("");
}

}  // namespace Engine
