#pragma once
// The XR manager of the current runtime: its configured loaders in order, the active one, the
// subsystems it starts and stops, and its display subsystem. Without one installed the
// runtime gets the desktop stand-in (DesktopXR.h); tests install their own to reach the
// failure roads. A manager lives until its runtime's teardown.
#include "engine/xr/XRLoader.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Runtime;
}

namespace Engine::XR {

class XRManager {
 public:
  virtual ~XRManager() = default;
  virtual const std::vector<std::shared_ptr<XRLoader>>& Loaders() const = 0;
  // The loader that runs the session; nullptr when none does.
  virtual XRLoader* ActiveLoader() const = 0;
  virtual void StartSubsystems() = 0;
  virtual void StopSubsystems() = 0;
  virtual bool SubsystemsRunning() const = 0;
  virtual XRDisplaySubsystem& Display() = 0;
  // Loaders by name as scene data lists them; a manager whose loaders come from the runtime
  // itself ignores it.
  virtual void ConfigureLoaders(const std::vector<std::string>& names) { (void)names; }

  // The current runtime's manager (the desktop stand-in unless one was installed).
  static XRManager& Current();
  // Replaces the runtime's manager until its teardown.
  static void Install(Runtime& runtime, std::unique_ptr<XRManager> manager);
};

}  // namespace Engine::XR
