#pragma once
// The stand-in for a desktop without a headset: loaders named by scene data whose steps only
// record where they are (every step succeeds: there is no device to fail), a display
// subsystem that records whether it runs, and a manager whose active loader is the first
// started one. The stereo view itself is the cameras' (Camera::StereoTarget).
#include "engine/xr/XRManager.h"

namespace Engine::XR {

class DesktopXRLoader final : public XRLoader {
 public:
  explicit DesktopXRLoader(std::string name) : _name(std::move(name)) {}
  const std::string& Name() const override { return _name; }
  std::string ToString() const override { return _name + " (DesktopXRLoader)"; }
  bool Initialize() override;
  bool Start() override;
  bool Stop() override;
  bool Deinitialize() override;

  bool Initialized() const { return _initialized; }
  bool Running() const { return _running; }

 private:
  std::string _name;
  bool _initialized = false;
  bool _running = false;
};

class DesktopDisplaySubsystem final : public XRDisplaySubsystem {
 public:
  void Start() override { _running = true; }
  void Stop() override { _running = false; }
  bool Running() const override { return _running; }

 private:
  bool _running = false;
};

class DesktopXRManager final : public XRManager {
 public:
  const std::vector<std::shared_ptr<XRLoader>>& Loaders() const override { return _loaders; }
  XRLoader* ActiveLoader() const override;
  void StartSubsystems() override;
  void StopSubsystems() override;
  bool SubsystemsRunning() const override { return _subsystemsRunning; }
  XRDisplaySubsystem& Display() override { return _display; }
  // Running loaders are stopped and de-initialised before the list is replaced.
  void ConfigureLoaders(const std::vector<std::string>& names) override;

 private:
  std::vector<std::shared_ptr<XRLoader>> _loaders;
  DesktopDisplaySubsystem _display;
  bool _subsystemsRunning = false;
};

}  // namespace Engine::XR
