/*
 * Collects content handles, scenes, spawned instances and one download, then gives them back in a
 * single coroutine before the bundle and dependency caches are cleared. The Track methods just
 * store; the release happens in ClearAllDependenciesAsync, which empties each list after working
 * through it, so a later run does not release the same things twice. The order goes from users to
 * used: instances first, then scenes, then the plain asset handles.
 */
#include "content/maintenance/ClearDependencies.h"

#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"

namespace Halfday {

namespace Log = Engine::Log;
using namespace Engine::Content;

void ClearDependencies::Track(const Operation<Engine::Ref<Asset>>& handle) {
  if (handle.IsValid()) _handles.push_back(handle);
}

void ClearDependencies::TrackScene(const Operation<SceneInstance>& handle) {
  if (handle.IsValid()) _sceneHandles.push_back(handle);
}

void ClearDependencies::TrackInstance(const Engine::Ref<Engine::GameObject>& instance) {
  if (instance) _instances.push_back(instance);
}

void ClearDependencies::TrackDownload(const Operation<bool>& download) { _inflightDownload = download; }

Engine::Task<bool> ClearDependencies::ClearAllDependenciesAsync() {
  auto self = shared_from_this();
  ContentSystem& content = ContentSystem::Current();
  Log::Info("ClearAllDependenciesAsync");
  // The handle may have turned invalid after it was tracked, so it is tested again at the moment
  // of release.
  if (_inflightDownload && _inflightDownload->IsValid()) _inflightDownload->Release();
  _inflightDownload.reset();
  for (auto& instance : _instances)
    if (Engine::Alive(instance)) content.ReleaseInstance(instance);
  _instances.clear();
  for (auto& scene : _sceneHandles)
    if (scene.IsValid()) co_await content.UnloadScene(scene);
  _sceneHandles.clear();
  for (auto& handle : _handles)
    if (handle.IsValid()) handle.Release();
  _handles.clear();
  if (BuiltinResources::HasCurrent()) BuiltinResources::Current().UnloadUnusedAssets();
  co_await Engine::NextFrame();

  auto locations = content.LoadResourceLocations(content.AllKeys(), MergeMode::Union);
  // found is a vector of its own, so it outlives the release of the operation below and can still
  // be passed to ClearDependencyCache.
  std::vector<ResourceLocation> found = co_await locations;
  for (auto& location : found) Log::Info("Key : {}", location.PrimaryKey);
  co_await Engine::Delay(0.1);
  locations.Release();
  co_await Engine::Delay(0.1);
  // The clean is awaited before the dependency cache is cleared, so neither races a download.
  co_await content.CleanBundleCache();
  bool cleared = content.ClearDependencyCache(found);
  Log::Info("clear {}", cleared ? "True" : "False");
  co_return cleared;
}

}  // namespace Halfday
