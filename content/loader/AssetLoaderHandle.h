#pragma once
// The one loader of labelled content. Loader data placed in the preload list are loaded by
// Load(): for each, the locations of its labels, then all their assets together. Assets are
// held by name (the first one stored under a name keeps it) and handed out with Get. Each
// loader key owns the loads it made: RemoveLoader releases exactly those, and takes a name out
// of the table only when that key stored it.
#include "content/loader/AssetLoaderData.h"
#include "core/sceneflow/ILoader.h"
#include "core/singletons/MonoSingleton.h"
#include "engine/content/ContentSystem.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Subject.h"
#include "engine/reactive/Unit.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Halfday {

class AssetLoaderHandle : public MonoSingleton<AssetLoaderHandle>, public ILoader {
  HALFDAY_COMPONENT(AssetLoaderHandle, "Halfday::AssetLoaderHandle")

 public:
  // Exist before any component wakes, so listeners may subscribe in any order.
  static inline Engine::Subject<std::string> OnAssetLoderCompleted{"AssetLoaderHandle.OnAssetLoderCompleted"};
  static inline Engine::Subject<std::string> OnGameObjectLoaded{"AssetLoaderHandle.OnGameObjectLoaded"};
  static inline Engine::Subject<Engine::Unit> OnAllAssetLoaded{"AssetLoaderHandle.OnAllAssetLoaded"};
  static inline Engine::Subject<std::string> OnAssetRelease{"AssetLoaderHandle.OnAssetRelease"};
  static inline std::function<void(const std::string&)> OnLoadAssetName;

  AssetLoaderHandle();
  ~AssetLoaderHandle() override;

  void AddPreloadData(const AssetLoaderData& data);
  void AddPreloadData(const std::vector<AssetLoaderData>& data);
  Engine::Task<void> Load();
  Engine::Task<void> AddLoaderData(std::vector<AssetLoaderData> list);
  Engine::Task<void> AddLoaderData(AssetLoaderData data);
  Engine::Task<void> GetObjectFormLoader(AssetLoaderData data);
  void RemoveLoader(const std::string& loaderAssetKey);
  void ReleaseAll();
  void ReleaseAllLoader() { ReleaseAll(); }

  // The loaded asset of that name as T (an Engine::Content asset type), or nothing.
  template <typename T>
  static Engine::Ref<T> Get(const std::string& key) {
    return std::dynamic_pointer_cast<T>(GetAsset(key, true));
  }
  template <typename T>
  static Engine::Ref<T> TryGet(const std::string& key, bool& loaded) {
    auto asset = GetAsset(key, false);
    loaded = asset != nullptr;
    return std::dynamic_pointer_cast<T>(asset);
  }

  // The key queue: single assets by address.
  void StartLoadAssetQueue();
  bool CheckIsStartLoadQueue() const;
  void AddLoadKeyQueue(const std::vector<std::string>& dataKeys);
  void AddKeysToList(const std::vector<std::string>& keyList);
  Engine::Task<void> StartLoadAssetFromQueue(std::function<void()> callback = nullptr);
  Engine::Task<void> LoadAssets(std::vector<std::string> objectDataKeys);
  Engine::Task<void> AddLoaderKey(std::string key);

  void ReleaseObjectLoadHandleCollection();
  void ReleaseAssetLoaderLocationCollection();
  void ReleaseLoaderData(const std::string&) {}
  void ClearDictionary() {}

  bool IsLoaded(const std::string& loaderKey) const { return _loaderDataCollection.contains(loaderKey); }
  // The content locations loaded under a loader key (none when it holds none).
  std::vector<Engine::Content::ResourceLocation> Locations(const std::string& loaderKey) const;
  // The asset held for a location's primary key, or nothing.
  Engine::Ref<Engine::Content::Asset> AssetAt(const std::string& primaryKey) const;
  std::size_t PreloadCount() const { return _preloaderData.size(); }

  // ILoader
  std::function<void()> OnComplete() const override { return _onLoadComplete.AsFunction(); }
  void SetOnComplete(std::function<void()> callback) override { _onLoadComplete.Add(std::move(callback)); }
  std::function<void(float)> OnProgress() const override { return _onLoadProgress.AsFunction(); }
  void SetOnProgress(std::function<void(float)> callback) override { _onLoadProgress.Add(std::move(callback)); }
  void PrepareLoad(bool showPopup) override;
  void AddLoadingQueue() override {}
  Engine::Task<void> LoadStart() override;

 protected:
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  struct StoredAsset {
    Engine::Ref<Engine::Content::Asset> asset;
    std::string ownerKey;  // the loader key that stored it; empty for the key queue
  };
  static Engine::Ref<Engine::Content::Asset> GetAsset(const std::string& key, bool trace);

  std::vector<AssetLoaderData> _preloaderData;
  std::map<std::string, AssetLoaderData> _loaderDataCollection;
  std::map<std::string, std::vector<Engine::Content::ResourceLocation>> _resourceLocationCollection;
  std::unordered_map<std::string, StoredAsset> _objectLoadHandleCollection;
  std::unordered_map<std::string, std::pair<std::string, std::string>> _primaryKeyToObjectKey;  // name, owner
  std::map<std::string, std::vector<Engine::Content::Operation<Engine::Ref<Engine::Content::Asset>>>> _keyLoads;
  std::vector<Engine::Content::Operation<Engine::Ref<Engine::Content::Asset>>> _queueLoads;
  std::optional<std::vector<std::string>> _keyToLoadAsset;
  CallbackList<float> _onLoadProgress;
  CallbackList<> _onLoadComplete;
  bool _released = false;

  static inline AssetLoaderHandle* _current = nullptr;
};

}  // namespace Halfday
