/*
 * Supplies the building blocks the transitions share. A handle passes its steps to Run, which
 * wraps them in Guarded and starts them without waiting. A step that cannot go on throws, and
 * Guarded logs the step's name and calls Abandon. A handle that called Listen reacts to the
 * loader's all-loaded event.
 */
#include "core/preload/PreloadSceneHandle.h"

#include "content/fragments/LoaderDataResource.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/sceneflow/SceneFlow.h"
#include "core/ui/UIManager.h"
#include "engine/kernel/Log.h"

namespace Halfday {

// One stream for all handles, built on first use.
Engine::Subject<Engine::Unit>& PreloadSceneHandle::OnPreloadSceneCompleted() {
  static Engine::Subject<Engine::Unit> stream{"PreloadSceneHandle.OnPreloadSceneCompleted"};
  return stream;
}

// Faders are forgotten here but not destroyed, and completion is announced. Abandon, the way out
// after a failure, destroys them and announces nothing.
void PreloadSceneHandle::Dispose() {
  for (auto& d : _disposables) d.Dispose();
  _openFaders.clear();
  OnPreloadSceneCompleted().OnNext(Engine::Unit{});
}

void PreloadSceneHandle::ClearScreens() { UIManager::Clear(); }

Engine::Task<void> PreloadSceneHandle::ShowFader(std::string who) {
  try {
    auto show = ObjectPoolManager::Instance()->GetResourceFaderCanvas();
    IUISceneLoader* fader = co_await show;
    // Kept as a weak reference, so Abandon can find the canvas without this list keeping it alive.
    if (auto* component = dynamic_cast<Engine::Component*>(fader)) _openFaders.push_back(component->weak_from_this());
  } catch (const Engine::OperationCanceledException&) {
    // Cancellation must reach Guarded and end the run; other failures cost only the fader.
    throw;
  } catch (const std::exception& e) {
    Engine::Log::Error("{}: the fader could not be shown: {}", who, e.what());
  }
}

void PreloadSceneHandle::EmptyPools() { ObjectPoolManager::Instance()->DisposePools(); }

void PreloadSceneHandle::ReleaseAssets() { AssetLoaderHandle::Instance()->ReleaseAll(); }

void PreloadSceneHandle::Run(Engine::Task<void> steps) { Guarded(std::move(steps)).Forget(); }

Engine::Task<void> PreloadSceneHandle::Guarded(Engine::Task<void> steps) {
  // The task is started and forgotten, so the frame itself holds the handle until the steps end.
  auto self = shared_from_this();
  try {
    co_await steps;
  } catch (const Engine::OperationCanceledException&) {
    // The run is ending.
  } catch (const std::exception& e) {
    Engine::Log::Error("{}: the step '{}' failed: {}", Name(), _step, e.what());
    Abandon();
  }
}

void PreloadSceneHandle::Abandon() {
  for (auto& d : _disposables) d.Dispose();
  for (auto& weak : _openFaders)
    if (auto fader = weak.lock(); fader && !fader->IsDestroyed()) Engine::GameObject::Destroy(fader->OwnerRef());
  _openFaders.clear();
}

// Handle and handler hold each other until Dispose or Abandon ends the subscription.
void PreloadSceneHandle::Listen() {
  auto self = shared_from_this();
  _disposables.push_back(AssetLoaderHandle::OnAllAssetLoaded.Subscribe([self](Engine::Unit) {
    auto keep = self;  // completing ends this subscription and with it the handler's reference
    keep->OnAllAssetsLoaded();
  }));
}

Engine::Task<AssetLoaderData> PreloadSceneHandle::LoadLoaderData(std::string name) {
  auto read = ReadLoaderData(name);
  std::optional<AssetLoaderData> data = co_await read;
  // Turns missing data into an exception, so the steps after it do not run.
  if (!data) throw MissingLoaderData(name);
  co_return *data;
}

void PreloadSceneHandle::Preload(const AssetLoaderData& data) { AssetLoaderHandle::Instance()->AddPreloadData(data); }

Engine::Task<void> PreloadSceneHandle::LoadAssets() {
  auto load = AssetLoaderHandle::Instance()->Load();
  co_await load;
}

Engine::Task<void> PreloadSceneHandle::SwitchTo(std::string key) {
  auto flow = SceneFlow::Instance();
  auto switching = flow->SwitchToScene(key);
  bool switched = co_await switching;
  // SwitchToScene reports failure by its result; throwing brings it to Guarded.
  if (!switched) throw std::runtime_error("the scene '" + key + "' could not be switched to");
}

Engine::Task<void> PreloadSceneHandle::LoadSceneAlone(std::string key) {
  auto flow = SceneFlow::Instance();
  auto load = flow->AddressableLoadScene(key, Engine::LoadSceneMode::Single, true, 1);
  LoadedScene scene = co_await load;
  if (!scene.IsValid()) throw std::runtime_error("the scene '" + key + "' could not be loaded");
}

Engine::Task<void> PreloadSceneHandle::ReleaseAllScenes() {
  auto flow = SceneFlow::Instance();
  auto release = flow->ReleaseAllScene();
  co_await release;
}

}  // namespace Halfday
