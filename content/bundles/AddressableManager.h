#pragma once
// A thin layer over the content-bundle system: whether it initialised, the download of one
// label's content (the patch) with its progress texts in MB, loads by key with a cache of
// loaded objects by name, scene loads, catalog updates and the count of a label's assets.
//
// Ownership: GetAsset(key) hands out the operation (the caller releases it); the callback form
// of GetAsset releases nothing; LoadObject's cache holds its loads until ClearAllAssets.
#include "core/singletons/MonoSingleton.h"
#include "engine/content/ContentSystem.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/ListenerList.h"
#include "engine/kernel/Task.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Halfday {

class AddressableManager : public MonoSingleton<AddressableManager> {
  HALFDAY_COMPONENT(AddressableManager, "Halfday::AddressableManager")

 public:
  static void DescribeFields(Engine::FieldList<AddressableManager>& f);

  std::string label;  // the patch's content label
  // status text, fraction 0..1
  Engine::ListenerList<const std::string&, float> OnFileSizeDownloadUpdate{
      "AddressableManager.OnFileSizeDownloadUpdate"};
  Engine::ListenerList<bool> OnLoadCompleted{"AddressableManager.OnLoadCompleted"};

  bool Initialized() const { return _initialized; }

  // Downloads the patch; without a successful initialisation it reports the failure at once.
  void LoadingAssetFromCloud();
  void AddressableManager_Completed(const Engine::Content::Operation<bool>& initialisation);

  Engine::Content::Operation<Engine::Ref<Engine::Content::Asset>> GetAsset(const std::string& key);
  // Calls back with the loaded asset (nullptr on failure).
  void GetAsset(const std::string& key, std::function<void(Engine::Ref<Engine::Content::Asset>)> callback);
  bool ReleaseAssetInstance(const Engine::Ref<Engine::GameObject>& instance);

  // Loads additively, then calls back; the scene is kept only when the load succeeded.
  Engine::Task<void> RequestLoadScene(std::string key, std::function<void()> callback);
  Engine::Content::Operation<Engine::Content::SceneInstance> RequestLoadScene(const std::string& key,
                                                                              Engine::LoadSceneMode mode);
  Engine::Content::Operation<bool> RequestUnLoadScene(
      const Engine::Content::Operation<Engine::Content::SceneInstance>& scene);
  const Engine::Content::Operation<Engine::Content::SceneInstance>& CurrentSceneLoaded() const {
    return m_CurrentSceneLoaded;
  }

  Engine::Task<void> CheckCatalogs();
  void GetObjectCount(const std::string& countedLabel, std::function<void(int)> callback);

  // The cached load of the asset at an address: one load per name until the cache is cleared.
  static Engine::Task<Engine::Ref<Engine::Content::Asset>> LoadObject(std::string name);
  void ClearDictionaryAsset();
  void ClearAllAssets() { ClearDictionaryAsset(); }
  static double ConvertBytesToMegabytes(std::int64_t bytes);
  // "13.00 MB. / 100.00 MB."
  static std::string SizeText(std::int64_t downloaded, std::int64_t total);

  const Engine::Task<void>& CurrentPatchDownload() const { return _patch; }

 protected:
  void Init() override;

 private:
  struct Cached {
    Engine::Ref<Engine::Content::Asset> object;
    Engine::Content::Operation<Engine::Ref<Engine::Content::Asset>> load;
  };
  Engine::Task<void> DownloadDependencies();
  Engine::Task<void> FailAfterInitialisation();
  void Report(const std::string& text, float fraction);

  bool _initialized = false;
  Engine::Content::Operation<bool> _initialisation;
  std::map<std::string, Cached> _objectDic;
  Engine::Content::Operation<Engine::Content::SceneInstance> m_CurrentSceneLoaded;
  Engine::Task<void> _patch;
};

}  // namespace Halfday
