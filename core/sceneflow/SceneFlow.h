#pragma once
// Loads the game's scenes from the content system by key, keeps each loaded scene under its key
// and switches between scenes loaded together by switching their roots off and on. The three
// core scenes are preloaded once at start-up and afterwards only switched; scenes loaded in
// single mode unload everything else, and core scenes then load again on their next switch.
#include "core/sceneflow/ILoader.h"
#include "core/singletons/MonoSingleton.h"
#include "engine/content/ContentSystem.h"
#include "engine/kernel/ComponentRegistry.h"

#include <deque>
#include <map>
#include <string>

namespace Halfday {

struct SceneLoader {
  std::string sceneName;
  Engine::LoadSceneMode sceneMode = Engine::LoadSceneMode::Additive;
  bool activateOnLoad = true;
};

// A loaded scene and the load that holds it; empty on failure.
struct LoadedScene {
  Engine::Content::Operation<Engine::Content::SceneInstance> Load;
  Engine::SceneHandle Scene() const { return Load.Result() ? Load.Result()->Scene() : Engine::SceneHandle(); }
  bool IsValid() const { return Scene().IsValid(); }
};

class SceneFlow : public MonoSingleton<SceneFlow>, public ILoader {
  HALFDAY_COMPONENT(SceneFlow, "Halfday::SceneFlow")

 public:
  Engine::Task<LoadedScene> AddressableLoadScene(std::string key, Engine::LoadSceneMode mode, bool activateOnLoad,
                                                 int priority);
  Engine::Task<void> PreloadCoreScene();
  // False (logged) when the target could not be loaded; the previous scene is then switched
  // back on and stays current.
  Engine::Task<bool> SwitchToScene(std::string key);
  static void SetSceneRootActive(Engine::SceneHandle scene, bool active);
  Engine::Task<void> ReleaseAllScene();
  Engine::Task<void> ReleaseScene(std::string key);
  LoadedScene GetScene(const std::string& key) const;
  bool AddOperation(const std::string& key, const LoadedScene& scene);

  void ActivateScene(const std::string& key);
  void SetActiveScene(const std::string& key);
  static void RemoveAllObjects(Engine::SceneHandle scene);
  void RemoveFormScene();
  void GetAllScenes() const;
  Engine::Task<void> DownloadMultipleScenes(std::vector<std::string> keys);
  void AddSceneLoader(std::string key, Engine::LoadSceneMode mode, bool activateOnLoad, int priority);

  const LoadedScene& CurrentScene() const { return _currentScene; }
  bool IsLoading() const { return _isLoading; }
  static const Engine::Content::Operation<Engine::Content::SceneInstance>& OperationHandle() { return _operationHandle; }

  // ILoader
  std::function<void()> OnComplete() const override { return _onLoadComplete.AsFunction(); }
  void SetOnComplete(std::function<void()> callback) override { _onLoadComplete.Add(std::move(callback)); }
  std::function<void(float)> OnProgress() const override { return _onLoadProgress.AsFunction(); }
  void SetOnProgress(std::function<void(float)> callback) override { _onLoadProgress.Add(std::move(callback)); }
  void PrepareLoad(bool) override {}
  // Hides the loading overlay and registers this flow with it.
  void AddLoadingQueue() override;
  Engine::Task<void> LoadStart() override;

 protected:
  void Init() override;
  void Update() override;
  void OnApplicationQuit() override;

 private:
  Engine::Routine DownloadScene(SceneLoader loader);

  std::map<std::string, LoadedScene> _sceneCollections;
  LoadedScene _currentScene;
  std::deque<SceneLoader> _sceneQueue;
  bool _isLoading = false;
  CallbackList<> _onLoadComplete;
  CallbackList<float> _onLoadProgress;
  static inline Engine::Content::Operation<Engine::Content::SceneInstance> _operationHandle;
};

}  // namespace Halfday
