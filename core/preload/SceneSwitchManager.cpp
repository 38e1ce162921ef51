/*
 * Empties screens, pools and assets, then installs a new transition handle in the PreloadScene
 * singleton and starts it. The two coroutines wait for a fader before emptying anything, while
 * ToGamePlay empties at once.
 */
#include "core/preload/SceneSwitchManager.h"

#include "core/preload/PreloadScene.h"
#include "core/preload/PreloadSceneGamePlay.h"
#include "core/preload/PreloadSceneMainMenu.h"

namespace Halfday {

namespace {
void Empty() {
  PreloadSceneHandle::ClearScreens();
  PreloadSceneHandle::EmptyPools();
  PreloadSceneHandle::ReleaseAssets();
}

void Install(std::shared_ptr<PreloadSceneHandle> handle) {
  auto preload = PreloadScene::Instance();
  // Stored before Start, so the singleton already owns the new handle while its first steps run.
  preload->preloadSceneHandle = std::move(handle);
  preload->preloadSceneHandle->Start();
}
}  // namespace

void SceneSwitchManager::ToGamePlay() {
  Empty();
  Install(std::make_shared<PreloadSceneGamePlay>());
}

Engine::Task<void> SceneSwitchManager::ToMainMenu() {
  // Keeps the manager alive while the coroutine is suspended on the fader.
  auto self = shared_from_this();
  auto fader = PreloadSceneHandle::ShowFader("SceneSwitchManager.ToMainMenu");
  co_await fader;
  Empty();
  Install(std::make_shared<PreloadSceneMainMenu>());
}

Engine::Task<void> SceneSwitchManager::ReloadGamePlay() {
  auto self = shared_from_this();
  auto fader = PreloadSceneHandle::ShowFader("SceneSwitchManager.ReloadGamePlay");
  co_await fader;
  Empty();
  Install(std::make_shared<PreloadReloadSceneGamePlay>());
}

}  // namespace Halfday
