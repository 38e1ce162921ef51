#pragma once
// Holds the installed transition and starts it. Callers assign preloadSceneHandle, then call
// Launch; installing a handle drops the previous one (a running one finishes on its own).
#include "core/preload/PreloadSceneHandle.h"
#include "core/singletons/MonoSingleton.h"
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class PreloadScene : public MonoSingleton<PreloadScene> {
  HALFDAY_COMPONENT(PreloadScene, "Halfday::PreloadScene")

 public:
  std::shared_ptr<PreloadSceneHandle> preloadSceneHandle;

  void Launch();
  void SetPreloadScene(std::shared_ptr<PreloadSceneHandle> handle) { preloadSceneHandle = std::move(handle); }
};

// Registers the preload and switch managers with the component registry.
void RegisterPreloadComponents();

}  // namespace Halfday
