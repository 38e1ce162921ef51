/*
 * Brings a chosen XR loader up in fixed steps: select, initialise, start, then start the manager's
 * subsystems. StartXR checks the index and the entry before it hands over to StartLoader, which
 * stops at the first step that fails.
 */
#include "devices/xr/XRStartup.h"

#include "engine/kernel/Log.h"
#include "engine/xr/XRManager.h"

namespace Halfday {

void XRStartup::FirstFrame() {
  for (const auto& loader : Engine::XR::XRManager::Current().Loaders())
    Engine::Log::Info("Loader : {}", loader->ToString());
}

void XRStartup::StartXR(int loaderIndex) {
  const auto& loaders = Engine::XR::XRManager::Current().Loaders();
  // With two loaders, 0 and 1 pass; -1 and 2 are logged and leave the earlier selection in place.
  if (loaderIndex < 0 || static_cast<std::size_t>(loaderIndex) >= loaders.size()) {
    Engine::Log::Error("XRStartup: no XR loader at index {} ({} configured)", loaderIndex, loaders.size());
    return;
  }
  const auto& loader = loaders[static_cast<std::size_t>(loaderIndex)];
  Engine::Log::Info("Target {}", loader ? loader->ToString() : std::string());
  if (!loader) {
    Engine::Log::Error("XRStartup: the XR loader at index {} is empty", loaderIndex);
    return;
  }
  Engine::Log::Info("is XRloader");
  // The selection stays set even when a later step fails, so SelectedLoader() tells what was
  // chosen and not what is running.
  m_SelectedXRLoader = loader;
  StartLoader();
}

// Needs a non-null m_SelectedXRLoader, which StartXR ensures before calling.
void XRStartup::StartLoader() {
  auto& manager = Engine::XR::XRManager::Current();
  Engine::Log::Info("*** Init XR loader {}", m_SelectedXRLoader->ToString());
  if (!m_SelectedXRLoader->Initialize()) {
    Engine::Log::Error("*** Error initializing selected loader.");
    return;
  }
  Engine::Log::Info("*** Start XR loader");
  if (!m_SelectedXRLoader->Start()) {
    Engine::Log::Error("*** Error starting selected loader.");
    // Initialize has succeeded by this point, so a failed start has to undo it.
    m_SelectedXRLoader->Deinitialize();
    return;
  }
  if (!manager.ActiveLoader()) {
    Engine::Log::Error("*** Initializing XR Failed. Check Editor or Player log for details.");
    return;
  }
  Engine::Log::Info("*** Starting Subsystems XR...");
  manager.StartSubsystems();
}

}  // namespace Halfday
