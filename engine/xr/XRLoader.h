#pragma once
// What an XR runtime offers the game: the loaders a build is configured with (each brings a
// device up in two steps, initialise then start, and down again in reverse), the manager that
// holds them, its active loader and its subsystems, and the display subsystem that draws to the
// headset. Every step reports success as a bool; failures are the caller's to log.
#include <string>

namespace Engine::XR {

class XRLoader {
 public:
  virtual ~XRLoader() = default;
  virtual const std::string& Name() const = 0;
  // How logs show the loader: "<name> (<kind>)".
  virtual std::string ToString() const = 0;
  virtual bool Initialize() = 0;
  virtual bool Start() = 0;
  virtual bool Stop() = 0;
  virtual bool Deinitialize() = 0;
};

class XRDisplaySubsystem {
 public:
  virtual ~XRDisplaySubsystem() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
};

}  // namespace Engine::XR
