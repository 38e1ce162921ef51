#include "core/preload/PreloadSceneMainMenu.h"

#include "content/fragments/LoaderDataResource.h"
#include "core/game/GameManager.h"
#include "core/sceneflow/SceneName.h"
#include "core/utils/Depug.h"
#include "engine/kernel/Log.h"

namespace Halfday {

namespace {
constexpr std::string_view kMainMenuLoader = "MainMenuLoader";
}

void Detail::MainMenuCompletion(std::size_t subscriptionCount) {
  Engine::Log::Info("PreloadSceneMainMenu All Asset Loaded");
  Engine::Log::Info("Count {}", subscriptionCount);
}

void PreloadSceneMainMenuFormStarter::Start() { Run(Steps()); }

Engine::Task<void> PreloadSceneMainMenuFormStarter::Steps() {
  auto self = shared_from_this();
  Depug::LogColor("PreloadSceneMainMenu Form Starter", LogColors::White);
  Step("listen");
  Listen();
  Step("empty pools");
  EmptyPools();
  Depug::LogColor("path " + std::string(LoaderDataFolder) + std::string(kMainMenuLoader), LogColors::White);
  Step("loader data");
  auto read = LoadLoaderData(std::string(kMainMenuLoader));
  AssetLoaderData data = co_await read;
  Step("preload");
  Preload(data);
  Step("switch");
  auto switching = SwitchTo(std::string(SceneName::MAIN_MENU));
  co_await switching;
  Step("load");
  auto load = LoadAssets();
  co_await load;
}

void PreloadSceneMainMenuFormStarter::OnAllAssetsLoaded() {
  Detail::MainMenuCompletion(_disposables.size());
  Dispose();
}

void PreloadSceneMainMenu::Start() { Run(Steps()); }

Engine::Task<void> PreloadSceneMainMenu::Steps() {
  auto self = shared_from_this();
  Step("clear screens");
  ClearScreens();
  if (GameManager::Instance()->CurrentScene != SceneEnum::Starter) {
    Step("fader");
    auto fader = ShowFader(std::string(Name()));
    co_await fader;
  }
  Step("empty pools");
  EmptyPools();
  Step("release assets");
  ReleaseAssets();
  Step("listen");
  Listen();
  Step("loader data");
  auto read = LoadLoaderData(std::string(kMainMenuLoader));
  AssetLoaderData data = co_await read;
  Step("switch");
  auto switching = SwitchTo(std::string(SceneName::MAIN_MENU));
  co_await switching;
  Step("preload");
  Preload(data);
  Step("load");
  auto load = LoadAssets();
  co_await load;
}

void PreloadSceneMainMenu::OnAllAssetsLoaded() {
  Detail::MainMenuCompletion(_disposables.size());
  Dispose();
}

}  // namespace Halfday
