/*
 * Every way of getting a scene, whether preloading, switching, batch download or the queue, ends
 * in AddressableLoadScene, which stores a successful load in _sceneCollections. SwitchToScene
 * looks there first and loads only when it finds nothing valid. Queued requests wait in
 * _sceneQueue until the loading layer, with which the flow registers itself, has LoadStart run.
 * _isLoading and the static _operationHandle are shared by all loads, and Update turns them into
 * progress events.
 */
#include "core/sceneflow/SceneFlow.h"

#include "core/events/GamePlayEvents.h"
#include "core/loadinglayer/LoadScreenIngameLayer.h"
#include "core/sceneflow/SceneName.h"
#include "core/utils/Depug.h"
#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

namespace Halfday {

namespace Log = Engine::Log;
using namespace Engine::Content;

namespace {
constexpr Engine::Color kAquamarine{127 / 255.0f, 1, 212 / 255.0f, 1};
const char* Bool(bool b) { return b ? "True" : "False"; }
const char* ModeName(Engine::LoadSceneMode mode) { return mode == Engine::LoadSceneMode::Single ? "Single" : "Additive"; }
const char* StatusName(OperationStatus s) {
  switch (s) {
    case OperationStatus::None: return "None";
    case OperationStatus::Succeeded: return "Succeeded";
    case OperationStatus::Failed: return "Failed";
  }
  // Reached only by a value outside the three named ones.
  return "?";
}
std::string OperationText(const std::string& key) { return "SceneLoad(" + key + ")"; }
Engine::Application& App() { return Engine::Runtime::Current().App(); }
}  // namespace

void SceneFlow::Init() {
  _sceneCollections.clear();
  _sceneQueue.clear();
}

Engine::Task<LoadedScene> SceneFlow::AddressableLoadScene(std::string key, Engine::LoadSceneMode mode,
                                                          bool activateOnLoad, int priority) {
  // Held in the coroutine's frame, this pointer keeps the component alive while the load is
  // suspended, even if the caller does not wait for the result. The other coroutines here that
  // declare self do so for the same reason.
  auto self = std::static_pointer_cast<SceneFlow>(shared_from_this());
  Log::Info("LoadScene {}Scenemode {}activeonload {}", key, ModeName(mode), Bool(activateOnLoad));
  App().SetBackgroundLoadingPriority(Engine::ThreadPriority::High);
  Depug::LogColor("Start ", kAquamarine);
  _isLoading = true;
  double started = Engine::Runtime::Current().RealtimeSinceStartup();

  Operation<SceneInstance> op;
  try {
    op = ContentSystem::Current().LoadScene(key, mode, activateOnLoad, priority);
  } catch (const std::exception& e) {
    Log::Error("LoadScene FAILED: {}\n{}", key, e.what());
    // Cleared before rethrowing, since _operationHandle still refers to an earlier load and Update
    // would go on publishing that one's progress.
    _isLoading = false;
    throw;
  }
  _operationHandle = op;
  Depug::LogColor(fmt::format("operationHandle {0} ", OperationText(key)), kAquamarine);
  // The callback gets a weak pointer so that the operation, which the static _operationHandle also
  // holds, does not prolong the component's life. If the component is gone by then, only the log
  // line is written.
  std::weak_ptr<SceneFlow> weak = self;
  op.AddCompleted([weak, key](auto) {
    Log::Info("OnloadCompleted {}", OperationText(key));
    if (auto flow = weak.lock()) flow->_isLoading = false;
  });

  while (!op.IsDone()) co_await Engine::NextFrame();
  // Failure reaches callers in two ways: an exception from starting the load is passed on, while
  // an operation that ends without success gives an empty LoadedScene. Callers have to deal with
  // both.
  if (op.Status() != OperationStatus::Succeeded) {
    Log::Error("LoadScene status: {}, scene: {}, error: {}", StatusName(op.Status()), key, op.Error());
    co_return LoadedScene{};
  }
  op.Acquire();
  LoadedScene loaded{op};
  Depug::LogColor(fmt::format("TimeDelta {}", Engine::Runtime::Current().RealtimeSinceStartup() - started),
                  LogColors::White);
  // Additive scenes are stored with their roots off, so a preloaded scene stays out of sight until
  // SwitchToScene turns it on. A scene loaded in single mode keeps its roots as they came.
  if (mode == Engine::LoadSceneMode::Additive) SetSceneRootActive(loaded.Scene(), false);
  // Reached only after success, so a failed load leaves any entry already under this key
  // untouched.
  AddOperation(key, loaded);
  App().SetBackgroundLoadingPriority(Engine::ThreadPriority::BelowNormal);
  _isLoading = false;
  co_return loaded;
}

void SceneFlow::Update() {
  // Each load overwrites the handle, so when loads overlap, the percentage published is that of
  // the one started last.
  if (_isLoading && _operationHandle.IsValid())
    GamePlayEvents::OnLoadSceneProgress().OnNext(_operationHandle.PercentComplete());
}

Engine::Task<void> SceneFlow::PreloadCoreScene() {
  auto self = std::static_pointer_cast<SceneFlow>(shared_from_this());
  Depug::LogColor("PreloadCoreScene ", LogColors::Yellow);
  // The scenes load strictly one after another, each being awaited before the next begins.
  for (auto key : {SceneName::MAIN_MENU, SceneName::GAMEPLAY_2D, SceneName::GAME_TIMELINE}) {
    // A load that throws is treated like a failed one: the start-up goes on instead of hanging.
    try {
      co_await AddressableLoadScene(std::string(key), Engine::LoadSceneMode::Additive, true, 1);
    } catch (const Engine::OperationCanceledException&) {
      throw;  // the run is ending
    } catch (const std::exception& e) {
      Log::Error("PreloadCoreScene: {} could not be loaded: {}", key, e.what());
    }
  }
  // Published even when some scenes failed, so a subscriber cannot take it as proof that all three
  // are available.
  GamePlayEvents::OnloadCoreSceneComplete().OnNext(Engine::Unit{});
}

Engine::Task<bool> SceneFlow::SwitchToScene(std::string key) {
  auto self = std::static_pointer_cast<SceneFlow>(shared_from_this());
  LoadedScene previous = _currentScene;
  Depug::LogColor(fmt::format("SwitchToScene {0} idvalid {1}", key, Bool(previous.IsValid())), LogColors::White);
  // The old scene is hidden before the target is fetched, so the two are not shown together during
  // a load. Switching to the key that is already current turns its roots off here and on again at
  // the end.
  if (previous.IsValid()) SetSceneRootActive(previous.Scene(), false);
  // An unknown key gives an empty result, and a stored scene that has since been unloaded is no
  // longer valid; both take the loading branch.
  LoadedScene target = GetScene(key);
  if (target.IsValid()) {
    // Awaited so that activation has finished before the scene is made the active one below.
    co_await target.Load.Result()->Activate();
  } else {
    try {
      target = co_await AddressableLoadScene(key, Engine::LoadSceneMode::Additive, true, 1);
    } catch (const std::exception&) {
      // Brings an exception to the same state as a failed load, so the single check below covers
      // both.
      target = {};
    }
  }
  if (!target.IsValid()) {
    Log::Error("SwitchToScene {} failed", key);
    if (previous.IsValid()) SetSceneRootActive(previous.Scene(), true);
    co_return false;
  }
  Engine::Runtime::Current().Scenes().SetActiveScene(target.Scene());
  SetSceneRootActive(target.Scene(), true);
  _currentScene = target;
  co_return true;
}

void SceneFlow::SetSceneRootActive(Engine::SceneHandle scene, bool active) {
  // A handle whose scene no longer exists gives null, which makes the call a no-op. Callers can
  // therefore pass empty handles.
  if (auto* s = scene.Get()) s->SetRootsActive(active);
}

Engine::Task<void> SceneFlow::ReleaseAllScene() { co_return; }

Engine::Task<void> SceneFlow::ReleaseScene(std::string key) {
  auto self = std::static_pointer_cast<SceneFlow>(shared_from_this());
  Log::Info("ReleaseScene {}", key);
  auto it = _sceneCollections.find(key);
  if (it == _sceneCollections.end()) co_return;
  // The unload is awaited first, so the entry can still be found under its key until the scene is
  // gone. An entry that is no longer valid is dropped without an unload.
  if (it->second.IsValid()) co_await ContentSystem::Current().UnloadScene(it->second.Load);
  Log::Info("UnloadSceneAsync {}completed", key);
  // Erased by key instead of through the iterator, because other calls may have changed the map
  // during the await.
  _sceneCollections.erase(key);
  Log::Info("ReleaseScene {}completed", key);
}

LoadedScene SceneFlow::GetScene(const std::string& key) const {
  auto it = _sceneCollections.find(key);
  return it == _sceneCollections.end() ? LoadedScene{} : it->second;
}

bool SceneFlow::AddOperation(const std::string& key, const LoadedScene& scene) {
  // A second scene under the same key replaces the first, and the result is true either way.
  _sceneCollections[key] = scene;
  return true;
}

void SceneFlow::ActivateScene(const std::string& key) {
  // Unlike SwitchToScene, this does not wait for the activation, and an unknown key is ignored.
  if (auto it = _sceneCollections.find(key); it != _sceneCollections.end() && it->second.Load.Result())
    it->second.Load.Result()->Activate();
}

void SceneFlow::SetActiveScene(const std::string& key) {
  Log::Info("SetActiveScene {}", key);
  // Changes only the engine's active scene; the roots and _currentScene stay as they are.
  if (auto it = _sceneCollections.find(key); it != _sceneCollections.end())
    Engine::Runtime::Current().Scenes().SetActiveScene(it->second.Scene());
}

void SceneFlow::RemoveAllObjects(Engine::SceneHandle scene) {
  // Iterates over a copy of the root list, so destroying objects cannot disturb the walk.
  if (auto* s = scene.Get())
    for (auto& root : std::vector(s->RootObjects())) Engine::GameObject::Destroy(root);
}

void SceneFlow::RemoveFormScene() {
  for (auto& [key, scene] : _sceneCollections) {
    // Destruction is deferred, so switching the roots off first hides them at once. The map
    // entries remain, with their scenes emptied.
    SetSceneRootActive(scene.Scene(), false);
    RemoveAllObjects(scene.Scene());
  }
}

void SceneFlow::GetAllScenes() const {
  Log::Info("GetAllSCenes count {}", _sceneCollections.size());
  for (auto& [key, scene] : _sceneCollections) Log::Info("SCene {}", key);
}

Engine::Task<void> SceneFlow::DownloadMultipleScenes(std::vector<std::string> keys) {
  auto self = std::static_pointer_cast<SceneFlow>(shared_from_this());
  for (auto& key : keys) {
    // Passing false for activateOnLoad leaves activation to a later call. An exception ends the
    // batch and the remaining keys are not loaded, whereas a load that merely returns empty does
    // not stop it.
    co_await AddressableLoadScene(key, Engine::LoadSceneMode::Additive, false, 1);
    co_await Engine::DelayMilliseconds(1);
  }
}

void SceneFlow::AddSceneLoader(std::string key, Engine::LoadSceneMode mode, bool activateOnLoad, int) {
  _sceneQueue.push_back({std::move(key), mode, activateOnLoad});
  AddLoadingQueue();
}

void SceneFlow::AddLoadingQueue() {
  auto layer = LoadScreenIngameLayer::Instance();
  layer->DialogHide();
  layer->RegisterLoading(std::static_pointer_cast<SceneFlow>(shared_from_this()));
}

Engine::Task<void> SceneFlow::LoadStart() {
  auto self = std::static_pointer_cast<SceneFlow>(shared_from_this());
  if (_sceneQueue.empty()) co_return;
  // Each call serves one request, the oldest. It is moved out of the queue before the first
  // suspension, so a call arriving in the meantime takes the next request instead of the same one.
  SceneLoader next = _sceneQueue.front();
  _sceneQueue.pop_front();
  co_await StartRoutine(DownloadScene(std::move(next)));
}

Engine::Routine SceneFlow::DownloadScene(SceneLoader loader) {
  AddressableLoadScene(loader.sceneName, loader.sceneMode, loader.activateOnLoad, 1).Forget();
  if (!_onLoadComplete.Empty()) _onLoadComplete.Invoke();
  co_await Engine::WaitNextFrame{};
}

void SceneFlow::OnApplicationQuit() {
  if (BuiltinResources::HasCurrent()) BuiltinResources::Current().UnloadUnusedAssets();
  Log::Info("SceneFlow: application quit");
  Engine::GameObject::Destroy(OwnerRef());
}

}  // namespace Halfday
