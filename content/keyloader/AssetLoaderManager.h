#pragma once
// Loads a table of keys and content addresses through the bundle manager's cached loads and
// reports progress in percent. Nothing in the game's own loading uses it.
#include "core/singletons/MonoSingleton.h"
#include "engine/content/Asset.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/ListenerList.h"
#include "engine/kernel/Task.h"

#include <any>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Halfday {

class AssetLoaderManager : public MonoSingleton<AssetLoaderManager> {
  HALFDAY_COMPONENT(AssetLoaderManager, "Halfday::AssetLoaderManager")

 public:
  static void DescribeFields(Engine::FieldList<AssetLoaderManager>&) {}

  static inline Engine::ListenerList<> OnLoadComplete{"AssetLoaderManager.OnLoadComplete"};
  static inline Engine::ListenerList<const std::string&> OnLoadAssetName{"AssetLoaderManager.OnLoadAssetName"};
  static inline Engine::ListenerList<float> OnLoadProgress{"AssetLoaderManager.OnLoadProgress"};

  // The first path of a key stays.
  void AddAsset(const std::string& key, const std::string& path);
  // Takes the whole table, in the caller's order, and empties the caller's.
  void AddAsset(std::vector<std::pair<std::string, std::string>>& collectionPathKey);
  // Started and not awaited: a failing load ends the walk at that entry, with an error logged.
  void Load();
  void ClearData();
  int GetAssetLength() const { return static_cast<int>(_assetObjects.size()); }
  void ViewDownloadProgress(float) {}

  template <typename T>
  static void Add(const std::string& name, T value) {
    Instance()->_assetClass.try_emplace(name, std::move(value));
  }
  // The value under the name when it is a T; nothing otherwise.
  template <typename T>
  static T GetReference(const std::string& name) {
    auto& table = Instance()->_assetClass;
    auto it = table.find(name);
    if (it == table.end()) return T{};
    if (auto* value = std::any_cast<T>(&it->second)) return *value;
    return T{};
  }
  // The loaded asset under the key as T; nullptr when absent or of another type.
  template <typename T>
  static Engine::Ref<T> Get(const std::string& name) {
    auto& objects = Instance()->_assetObjects;
    auto it = objects.find(name);
    return it == objects.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  template <typename T>
  bool TryGetObject(const std::string& key, Engine::Ref<T>& component) const {
    if (!_assetObjects.contains(key)) {
      component = nullptr;
      return false;
    }
    component = Get<T>(key);
    return true;
  }

  const std::vector<std::pair<std::string, std::string>>& AssetPaths() const { return _assetPaths; }
  const Engine::Task<void>& CurrentLoad() const { return _load; }

 protected:
  void FirstFrame() override;

 private:
  Engine::Task<void> LoadAll();

  std::vector<std::pair<std::string, std::string>> _assetPaths;  // in insertion order
  std::map<std::string, std::any> _assetClass;
  std::map<std::string, Engine::Ref<Engine::Content::Asset>> _assetObjects;
  Engine::Task<void> _load;
  int _viewProgressHandler = 0;
};

}  // namespace Halfday
