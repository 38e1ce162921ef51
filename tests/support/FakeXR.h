#pragma once
// An XR manager for tests: loaders whose steps succeed or fail as the test says and record
// their calls, an active loader the test chooses (the first started one unless told "none"),
// and subsystems that record their start.
#include "engine/xr/DesktopXR.h"
#include "engine/xr/XRManager.h"

#include <string>
#include <vector>

namespace TestSupport {

class FakeXRLoader final : public Engine::XR::XRLoader {
 public:
  explicit FakeXRLoader(std::string name) : _name(std::move(name)) {}
  const std::string& Name() const override { return _name; }
  std::string ToString() const override { return _name + " (FakeXRLoader)"; }
  bool Initialize() override { return Record("Initialize", InitializeSucceeds); }
  bool Start() override {
    Running = Record("Start", StartSucceeds) || Running;
    return StartSucceeds;
  }
  bool Stop() override {
    if (Record("Stop", StopSucceeds)) Running = false;
    return StopSucceeds;
  }
  bool Deinitialize() override { return Record("Deinitialize", true); }

  bool InitializeSucceeds = true;
  bool StartSucceeds = true;
  bool StopSucceeds = true;
  bool Running = false;
  std::vector<std::string> Calls;

 private:
  bool Record(const char* call, bool result) {
    Calls.emplace_back(call);
    return result;
  }
  std::string _name;
};

class FakeXRManager final : public Engine::XR::XRManager {
 public:
  std::shared_ptr<FakeXRLoader> Add(const std::string& name) {
    auto loader = std::make_shared<FakeXRLoader>(name);
    _loaders.push_back(loader);
    return loader;
  }
  const std::vector<std::shared_ptr<Engine::XR::XRLoader>>& Loaders() const override { return _loaders; }
  Engine::XR::XRLoader* ActiveLoader() const override {
    if (ReportsNoActiveLoader) return nullptr;
    for (const auto& loader : _loaders)
      if (static_cast<const FakeXRLoader&>(*loader).Running) return loader.get();
    return nullptr;
  }
  void StartSubsystems() override { ++SubsystemStarts; }
  void StopSubsystems() override {}
  bool SubsystemsRunning() const override { return SubsystemStarts > 0; }
  Engine::XR::XRDisplaySubsystem& Display() override { return _display; }

  bool ReportsNoActiveLoader = false;
  int SubsystemStarts = 0;

 private:
  std::vector<std::shared_ptr<Engine::XR::XRLoader>> _loaders;
  Engine::XR::DesktopDisplaySubsystem _display;  // the display itself cannot fail
};

}  // namespace TestSupport
