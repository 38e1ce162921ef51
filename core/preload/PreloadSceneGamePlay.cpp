/*
 * Runs two transitions as coroutine steps. Going into play puts up the fader and empties the
 * pools, then releases assets and scenes before switching scene and starting the interface load.
 * The reload loads its own scene alone and then asks SceneSwitchManager for play.
 */
#include "core/preload/PreloadSceneGamePlay.h"

#include "content/fragments/UILoaderFragment.h"
#include "core/preload/SceneSwitchManager.h"
#include "core/sceneflow/SceneName.h"
#include "devices/settings/GameSettings.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"

namespace Halfday {

void PreloadSceneGamePlay::Start() { Run(Steps()); }

void PreloadSceneGamePlay::OnSceneLoadCompleted() { Engine::Log::Info("OnSceneLoadCompleted"); }

Engine::Task<void> PreloadSceneGamePlay::Steps() {
  auto self = shared_from_this();
  Step("clear screens");
  ClearScreens();
  Step("fader");
  auto fader = ShowFader(std::string(Name()));
  // A fader that fails is logged inside ShowFader, so the transition goes on without it.
  co_await fader;
  Step("empty pools");
  EmptyPools();
  Step("release assets");
  ReleaseAssets();
  Step("release scenes");
  auto release = ReleaseAllScenes();
  co_await release;
  Step("listen");
  // Subscribed before the interface load starts, so that its completion is not missed.
  Listen();
  Step("switch");
  bool flat = GameSettings::Instance()->DeviceSetting.DeviceMode == DeviceMode::Mobile2D;
  auto switching = SwitchTo(std::string(flat ? SceneName::GAMEPLAY_2D : SceneName::GAMEPLAY_VR));
  co_await switching;
  Step("interface assets");
  auto fragment = std::make_shared<UILoaderFragment>();
  auto start = fragment->Start();
  // Dropped before the wait, so this coroutine does not hold the fragment itself.
  fragment.reset();
  co_await start;
}

void PreloadReloadSceneGamePlay::Start() { Run(Steps()); }

Engine::Task<void> PreloadReloadSceneGamePlay::Steps() {
  auto self = shared_from_this();
  Step("release scenes");
  auto release = ReleaseAllScenes();
  co_await release;
  Step("load scene");
  auto load = LoadSceneAlone(std::string(SceneName::GAME_RELOAD_GAMEPLAY));
  co_await load;
  co_await Engine::DelayMilliseconds(1);
  Step("into play");
  SceneSwitchManager::Instance()->ToGamePlay();
}

}  // namespace Halfday
