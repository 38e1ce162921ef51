/*
 * Loader, display and manager state is held in plain flags with no device behind them. The active
 * loader is searched for on each call, so stopping it hands the role to the next running loader in
 * list order.
 */
#include "engine/xr/DesktopXR.h"

#include "engine/kernel/Log.h"

namespace Engine::XR {

bool DesktopXRLoader::Initialize() {
  _initialized = true;
  return true;
}

bool DesktopXRLoader::Start() {
  _running = true;
  return true;
}

bool DesktopXRLoader::Stop() {
  _running = false;
  return true;
}

bool DesktopXRLoader::Deinitialize() {
  _initialized = false;
  return true;
}

XRLoader* DesktopXRManager::ActiveLoader() const {
  for (const auto& loader : _loaders)
    if (static_cast<const DesktopXRLoader&>(*loader).Running()) return loader.get();
  return nullptr;
}

void DesktopXRManager::StartSubsystems() {
  _subsystemsRunning = true;
  _display.Start();
}

void DesktopXRManager::StopSubsystems() {
  _display.Stop();
  _subsystemsRunning = false;
}

void DesktopXRManager::ConfigureLoaders(const std::vector<std::string>& names) {
  for (const auto& loader : _loaders) {
    loader->Stop();
    loader->Deinitialize();
  }
  // This destroys each loader nobody else shares, so a raw pointer from ActiveLoader must not be
  // kept across a reconfiguration.
  _loaders.clear();
  for (const std::string& name : names) {
    if (name.empty()) {
      Log::Warning("XR manager: an unnamed loader is left out");
      continue;
    }
    _loaders.push_back(std::make_shared<DesktopXRLoader>(name));
  }
}

}  // namespace Engine::XR
