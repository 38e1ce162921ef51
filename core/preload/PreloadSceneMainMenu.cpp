/*
 * Builds up the main menu in two step sequences and then moves the UI selection to a usable
 * button. Both Steps coroutines subscribe before they start their own load, so the completion of
 * that load can reach OnAllAssetsLoaded, which queues the selection and then disposes the handle.
 */
#include "core/preload/PreloadSceneMainMenu.h"

#include "content/fragments/LoaderDataResource.h"
#include "core/game/GameManager.h"
#include "core/sceneflow/SceneName.h"
#include "core/utils/Depug.h"
#include "core/ui/IMainMenuScreen.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace Halfday {

void MainMenuHandle::OnAllAssetsLoaded() {
  Engine::Log::Info("PreloadSceneMainMenu All Asset Loaded");
  Engine::Log::Info("Count {}", _disposables.size());
  // Queued before Dispose with a shared pointer of its own, so the handle stays alive until the
  // delayed selection has run, even if its owner drops it in the meantime.
  SelectFirstMainMenuButtonDelayed(std::static_pointer_cast<MainMenuHandle>(shared_from_this())).Forget();
  Dispose();
}

Engine::Task<void> MainMenuHandle::SelectFirstMainMenuButtonDelayed(std::shared_ptr<MainMenuHandle> self) {
  co_await Engine::Yield(Engine::Timing::LastPostLateUpdate);
  self->SelectFirstMainMenuButton();
}

void MainMenuHandle::SelectFirstMainMenuButton() {
  // The flag is set before the search, so a search that finds no menu or no button also counts as
  // the one attempt.
  if (_isFirstSelected) return;
  _isFirstSelected = true;
  auto menu = Engine::Runtime::Current().Scenes().FindFirst<IMainMenuScreen>();
  auto group = menu ? menu->MainMenuButtonGroup() : nullptr;
  if (!group) return;
  auto* events = Engine::EventSystem::Current();
  for (const auto& child : group->Children()) {
    auto button = child->GetComponent<Engine::Button>();
    if (!child->ActiveInHierarchy() || !button || !button->IsInteractable()) continue;
    if (events) events->SetSelectedGameObject(child);
    Engine::Log::Info("Selected button: {}", child->Name());
    return;
  }
}

void PreloadSceneMainMenuFormStarter::Start() { Run(Steps()); }

Engine::Task<void> PreloadSceneMainMenuFormStarter::Steps() {
  // A member coroutine captures only the raw this pointer; this local in its frame keeps the
  // handle alive across each co_await.
  auto self = shared_from_this();
  Depug::LogColor("PreloadSceneMainMenu Form Starter", LogColors::White);
  Step("listen");
  Listen();
  Step("empty pools");
  EmptyPools();
  Depug::LogColor("path " + std::string(LoaderDataFolder) + std::string(kMainMenuLoaderName), LogColors::White);
  Step("loader data");
  auto read = LoadLoaderData(std::string(kMainMenuLoaderName));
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
  // Pools and assets go after the wait for the fader, so when one is shown it already covers the
  // screen that loses them.
  EmptyPools();
  Step("release assets");
  ReleaseAssets();
  Step("listen");
  Listen();
  Step("loader data");
  auto read = LoadLoaderData(std::string(kMainMenuLoaderName));
  // Held in a local across the scene switch, because Preload takes it only once the menu scene is
  // active.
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

}  // namespace Halfday
