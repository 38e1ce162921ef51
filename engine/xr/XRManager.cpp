/*
 * Keeps one manager per runtime, a desktop one until Install replaces it.
 */
#include "engine/xr/XRManager.h"

#include "engine/kernel/PerRuntime.h"
#include "engine/xr/DesktopXR.h"

namespace Engine::XR {

namespace {

struct Installed {
  std::unique_ptr<XRManager> manager = std::make_unique<DesktopXRManager>();
};

PerRuntime<Installed>& Managers() {
  static PerRuntime<Installed> managers;
  return managers;
}

}  // namespace

XRManager& XRManager::Current() { return *Managers().Get(Runtime::Current()).manager; }

void XRManager::Install(Runtime& runtime, std::unique_ptr<XRManager> manager) {
  // The old manager is destroyed here unless moved out before; the new one must not be null, since
  // Current dereferences it.
  Managers().Get(runtime).manager = std::move(manager);
}

}  // namespace Engine::XR
