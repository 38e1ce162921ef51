/*
 * Starts the installed handle, and registers the two components that run scene transitions.
 */
#include "core/preload/PreloadScene.h"

#include "core/preload/SceneSwitchManager.h"
#include "engine/kernel/Log.h"

namespace Halfday {

void PreloadScene::Launch() {
  if (!preloadSceneHandle) {
    Engine::Log::Error("PreloadScene.Launch: no preload handle is installed");
    return;
  }
  // The handle stays installed, so another Launch starts the same one again.
  preloadSceneHandle->Start();
}

void RegisterPreloadComponents() {
  Engine::ComponentRegistry::Global().Register<PreloadScene>();
  Engine::ComponentRegistry::Global().Register<SceneSwitchManager>();
}

}  // namespace Halfday
