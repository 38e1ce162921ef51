/*
 * Walks a table of key and address pairs one load at a time, keeps each asset under its key and
 * tells the static listener lists about names, progress and completion. Entries are added first,
 * then Load starts the walk; Get and TryGetObject find an asset once its turn has passed.
 */
#include "content/keyloader/AssetLoaderManager.h"

#include "content/bundles/AddressableManager.h"
#include "engine/kernel/Log.h"

#include <algorithm>

#include <fmt/format.h>

namespace Halfday {

void AssetLoaderManager::FirstFrame() {
  if (_viewProgressHandler != 0) return;
  // The listener list is static and can outlive this object, so the listener holds only a weak
  // reference. A nonzero handler id marks it as registered.
  std::weak_ptr<AssetLoaderManager> weak = std::static_pointer_cast<AssetLoaderManager>(shared_from_this());
  _viewProgressHandler = OnLoadProgress.Add([weak](float percent) {
    if (auto self = weak.lock(); self && Engine::Alive(self)) self->ViewDownloadProgress(percent);
  });
}

void AssetLoaderManager::AddAsset(const std::string& key, const std::string& path) {
  auto known = std::find_if(_assetPaths.begin(), _assetPaths.end(), [&](const auto& e) { return e.first == key; });
  if (known == _assetPaths.end()) _assetPaths.emplace_back(key, path);
}

void AssetLoaderManager::AddAsset(std::vector<std::pair<std::string, std::string>>& collectionPathKey) {
  _assetPaths = collectionPathKey;
  collectionPathKey.clear();
}

void AssetLoaderManager::Load() { _load = LoadAll(); }

Engine::Task<void> AssetLoaderManager::LoadAll() {
  auto self = std::static_pointer_cast<AssetLoaderManager>(shared_from_this());
  // The walk uses a copy because AddAsset or ClearData may change _assetPaths while a load is
  // awaited.
  const auto table = _assetPaths;
  int counter = 0;
  for (const auto& [key, address] : table) {
    Engine::Ref<Engine::Content::Asset> asset;
    try {
      auto load = AddressableManager::LoadObject(address);
      asset = co_await load;
    } catch (const std::exception& e) {
      Engine::Log::Error("AssetLoaderManager: the load of '{}' ({}) failed: {}", key, address, e.what());
      // OnLoadComplete is not invoked on this path, and assets loaded by earlier entries stay
      // available.
      co_return;
    }
    OnLoadAssetName.Invoke(address);
    _assetObjects.try_emplace(key, asset);  // the first asset under a key keeps it
    ++counter;
    // With four entries the listeners get 25, 50, 75 and 100.
    const float percent = static_cast<float>(counter) * 100.0f / static_cast<float>(table.size());
    Engine::Log::Info(fmt::format("asset : {}percent{}", key, percent));
    OnLoadProgress.Invoke(percent);
  }
  OnLoadComplete.Invoke();
}

void AssetLoaderManager::ClearData() {
  AddressableManager::Instance()->ClearAllAssets();
  _assetObjects.clear();
  _assetPaths.clear();
  _assetClass.clear();
}

}  // namespace Halfday
