/*
 * Loads content in groups, one group per loader key, and keeps the assets findable by name until
 * the group is removed. Loader data is queued with AddPreloadData; Load walks the queue, and
 * GetObjectFormLoader resolves labels to locations, loads them and publishes the key's completion.
 * Several maps share the state: loader data, locations and load operations by loader key, object
 * names by primary key, and assets by name with their owner key. RemoveLoader takes a group out of
 * all of them. A second path loads single keys from an explicitly opened queue.
 */
#include "content/loader/AssetLoaderHandle.h"

#include "core/utils/Depug.h"
#include "engine/kernel/Log.h"

namespace Halfday {

namespace Log = Engine::Log;
using namespace Engine::Content;

namespace {
const char* Bool(bool b) { return b ? "True" : "False"; }
constexpr Engine::Color kAliceBlue{240 / 255.0f, 248 / 255.0f, 1, 1};
}  // namespace

// The instance built last serves the static GetAsset.
AssetLoaderHandle::AssetLoaderHandle() { _current = this; }

AssetLoaderHandle::~AssetLoaderHandle() {
  // An older instance being destroyed must not unset a newer one that has taken its place.
  if (_current == this) _current = nullptr;
}

void AssetLoaderHandle::AddPreloadData(const AssetLoaderData& data) {
  Log::Info("AddPreloadData {}", data.ToString());
  // Duplicates are judged by Name, not Key. Two entries with different names and one key both
  // queue; the second then finds the key loaded and only publishes its completion.
  for (auto& waiting : _preloaderData)
    if (waiting.Name == data.Name) {
      Log::Warning("loaderData is contain in preloaderData");
      return;
    }
  _preloaderData.push_back(data);
}

void AssetLoaderHandle::AddPreloadData(const std::vector<AssetLoaderData>& data) {
  for (auto& d : data) AddPreloadData(d);
}

Engine::Task<void> AssetLoaderHandle::Load() {
  auto self = std::static_pointer_cast<AssetLoaderHandle>(shared_from_this());
  Depug::LogColor("Assetloaderhandle load ", LogColors::Green);
  // The list is passed by value, so additions to _preloaderData during the awaits cannot disturb
  // the walk. A failure throws past the clear below and leaves the entries queued; a later Load
  // passes quickly over keys that were already loaded.
  co_await AddLoaderData(_preloaderData);
  // Emptied after OnAllAssetLoaded: what a listener placed there meanwhile goes with it.
  _preloaderData.clear();
}

Engine::Task<void> AssetLoaderHandle::AddLoaderData(std::vector<AssetLoaderData> list) {
  auto self = std::static_pointer_cast<AssetLoaderHandle>(shared_from_this());
  Log::Info("AddLoaderData {}", list.size());
  // Strictly one after another. The first failure ends the walk, and OnAllAssetLoaded is then not
  // published.
  for (auto& data : list) co_await AddLoaderData(data);
  OnAllAssetLoaded.OnNext(Engine::Unit{});
}

Engine::Task<void> AssetLoaderHandle::AddLoaderData(AssetLoaderData data) {
  auto self = std::static_pointer_cast<AssetLoaderHandle>(shared_from_this());
  bool loaded = _loaderDataCollection.contains(data.Key);
  Log::Info("AddLoaderData {}", data.ToString());
  Log::Info("LoaderDataCollection.ContainsKey {}", Bool(loaded));
  if (loaded) {
    Log::Warning("loaderData is {} contain in LoaderDataCollection", data.Key);
    // Published again for a key that is already loaded, so that someone waiting for this
    // completion is not left waiting.
    OnAssetLoderCompleted.OnNext(data.Key);
    co_return;
  }
  // Locations are stored at the end of GetObjectFormLoader, the loader data only after it returns.
  // A second request arriving between the two ends here without publishing a completion.
  bool located = _resourceLocationCollection.contains(data.Key);
  Log::Info("AssetLoaderLocationCollection.ContainsKey {}", Bool(located));
  if (located) {
    // Only reachable when one key is loaded twice at the same time.
    Log::Info("ready to add");
    co_return;
  }
  co_await GetObjectFormLoader(data);
  // Recorded only after success, so a key whose load failed can be requested again.
  _loaderDataCollection[data.Key] = data;
}

Engine::Task<void> AssetLoaderHandle::GetObjectFormLoader(AssetLoaderData data) {
  auto self = std::static_pointer_cast<AssetLoaderHandle>(shared_from_this());
  Log::Info("GetObjectFormLoader {}", data.ToString());
  std::vector<std::string> labels;
  for (auto& label : data.LabelToPoolDatas) {
    Log::Info("List Location {}", label.Key);
    labels.push_back(label.Key);
  }
  ContentSystem& content = ContentSystem::Current();
  std::vector<ResourceLocation> locations = co_await content.LoadResourceLocations(labels, MergeMode::Union);

  std::vector<Operation<Engine::Ref<Asset>>> loads;
  std::exception_ptr failure;
  try {
    // Every load is started before the first is awaited, so they can run side by side. If starting
    // one throws, those already started are still awaited below.
    for (auto& location : locations) loads.push_back(content.LoadAsset(location));
  } catch (...) {
    failure = std::current_exception();
  }
  std::vector<Engine::Ref<Asset>> assets;
  for (auto& load : loads) {
    try {
      assets.push_back(co_await load);
    } catch (...) {
      // Only the first failure is kept, and the loop goes on so that each started load has
      // finished before its status is checked. The exception is stored because C++ does not allow
      // co_await inside a catch handler.
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) {
    // Nothing of a failing loader data is kept: the loads that did succeed are let go.
    for (auto& load : loads)
      if (load.Status() == OperationStatus::Succeeded) load.Release();
    std::rethrow_exception(failure);
  }

  // Asset i came from location i.
  for (std::size_t i = 0; i < assets.size(); ++i)
    _primaryKeyToObjectKey.try_emplace(locations[i].PrimaryKey, assets[i]->Name(), data.Key);
  for (auto& asset : assets) {
    // The first asset under a name keeps both the entry and its owner key; a later one of the same
    // name is not stored.
    _objectLoadHandleCollection.try_emplace(asset->Name(), StoredAsset{asset, data.Key});
    if (asset->Type() == AssetType::Template) OnGameObjectLoaded.OnNext(asset->Name());
  }
  // Holds all operations of the group, including those whose asset lost its name to an earlier
  // one, so RemoveLoader can release each. Appending keeps operations already recorded under the
  // key.
  auto& owned = _keyLoads[data.Key];
  owned.insert(owned.end(), loads.begin(), loads.end());
  _resourceLocationCollection[data.Key] = locations;
  OnAssetLoderCompleted.OnNext(data.Key);
}

std::vector<ResourceLocation> AssetLoaderHandle::Locations(const std::string& loaderKey) const {
  auto it = _resourceLocationCollection.find(loaderKey);
  return it == _resourceLocationCollection.end() ? std::vector<ResourceLocation>() : it->second;
}

Engine::Ref<Asset> AssetLoaderHandle::AssetAt(const std::string& primaryKey) const {
  // Two lookups: primary key to object name, then name to asset. A miss in either gives nullptr.
  auto mapped = _primaryKeyToObjectKey.find(primaryKey);
  if (mapped == _primaryKeyToObjectKey.end()) return nullptr;
  auto stored = _objectLoadHandleCollection.find(mapped->second.first);
  return stored == _objectLoadHandleCollection.end() ? nullptr : stored->second.asset;
}

void AssetLoaderHandle::RemoveLoader(const std::string& key) {
  if (!_loaderDataCollection.contains(key)) return;
  if (auto it = _resourceLocationCollection.find(key); it != _resourceLocationCollection.end()) {
    for (auto& location : it->second) {
      auto mapped = _primaryKeyToObjectKey.find(location.PrimaryKey);
      // A primary key first mapped by another loader belongs to that loader and is left alone.
      if (mapped == _primaryKeyToObjectKey.end() || mapped->second.second != key) continue;
      // Copied because the erase below destroys the entry the name lives in.
      const std::string name = mapped->second.first;
      Depug::LogColor("primaryKeyToObjectKey : " + name, LogColors::Red);
      _primaryKeyToObjectKey.erase(mapped);
      auto stored = _objectLoadHandleCollection.find(name);
      if (stored == _objectLoadHandleCollection.end() || stored->second.ownerKey != key) continue;
      _objectLoadHandleCollection.erase(stored);
      // Published when the asset can no longer be found by name, but before the group's operations
      // are released further down.
      OnAssetRelease.OnNext(name);
    }
    _resourceLocationCollection.erase(key);
  }
  if (auto loads = _keyLoads.find(key); loads != _keyLoads.end()) {
    for (auto& load : loads->second) load.Release();
    _keyLoads.erase(loads);
  }
  _loaderDataCollection.erase(key);
}

// Covers the assets loaded through loader data. Those from LoadAssets belong to no loader key;
// ReleaseObjectLoadHandleCollection lets them go.
void AssetLoaderHandle::ReleaseAll() {
  Depug::LogColor(fmt::format("to remove loaderdata count : {0} ", _loaderDataCollection.size()), kAliceBlue);
  // The keys are copied first because RemoveLoader erases from the map walked here, and uses its
  // key reference up to that last erase.
  std::vector<std::string> keys;
  for (auto& [key, data] : _loaderDataCollection) keys.push_back(data.Key);
  for (auto& key : keys) RemoveLoader(key);
  Depug::LogColor("destroy loaderdata done ", LogColors::Green);
  _preloaderData.clear();
}

// Looks up by object name, or by the requested key for assets from LoadAssets, not by primary key.
// Without a current loader the result is nullptr.
Engine::Ref<Asset> AssetLoaderHandle::GetAsset(const std::string& key, bool trace) {
  const AssetLoaderHandle* loader = _current;
  auto it = loader ? loader->_objectLoadHandleCollection.find(key) : decltype(loader->_objectLoadHandleCollection)::const_iterator{};
  // `loader` is tested first, so the default-made iterator is never compared.
  bool found = loader && it != loader->_objectLoadHandleCollection.end();
  if (trace) {
    Log::Info("Get key {}contain {}", key, Bool(found));
    if (!found) Log::Warning("Key {} is not conain in opObjectLoaded", key);
  } else if (found) {
    Log::Info("containkey {}", it->second.asset->Name());
  }
  return found ? it->second.asset : nullptr;
}

// An engaged optional means the queue is open. Calling this again discards the keys collected so
// far and starts an empty queue.
void AssetLoaderHandle::StartLoadAssetQueue() { _keyToLoadAsset.emplace(); }

bool AssetLoaderHandle::CheckIsStartLoadQueue() const {
  if (_keyToLoadAsset) return true;
  Log::Error("You must use method StartLoadAssetQueue Before add loderQueue");
  return false;
}

void AssetLoaderHandle::AddLoadKeyQueue(const std::vector<std::string>& dataKeys) {
  if (CheckIsStartLoadQueue()) AddKeysToList(dataKeys);
}

void AssetLoaderHandle::AddKeysToList(const std::vector<std::string>& keyList) {
  if (!_keyToLoadAsset) return;
  for (auto& key : keyList) {
    // Keys keep the order they were added in, and a repeated one is skipped with a warning.
    if (std::find(_keyToLoadAsset->begin(), _keyToLoadAsset->end(), key) != _keyToLoadAsset->end()) {
      Log::Warning("Key {} has add in KeyToLoadAssets.", key);
      continue;
    }
    _keyToLoadAsset->push_back(key);
  }
}

Engine::Task<void> AssetLoaderHandle::StartLoadAssetFromQueue(std::function<void()> callback) {
  auto self = std::static_pointer_cast<AssetLoaderHandle>(shared_from_this());
  // An unopened queue counts as empty, and the callback still runs. If a load throws, the queue
  // stays open and the callback is not called.
  std::vector<std::string> keys = _keyToLoadAsset ? *_keyToLoadAsset : std::vector<std::string>{};
  Depug::LogColor(fmt::format("StartLoadAssetFromQueue withCallback {}", keys.size()), LogColors::White);
  co_await LoadAssets(keys);
  _keyToLoadAsset.reset();
  if (callback) callback();
}

Engine::Task<void> AssetLoaderHandle::LoadAssets(std::vector<std::string> keys) {
  auto self = std::static_pointer_cast<AssetLoaderHandle>(shared_from_this());
  int counter = 0;
  for (auto& key : keys) {
    bool present = _objectLoadHandleCollection.contains(key);
    Depug::LogColor(fmt::format("LoadAssets : {0} contain {1}", key, Bool(present)), LogColors::White);
    if (present) continue;
    if (OnLoadAssetName) OnLoadAssetName(key);
    auto load = ContentSystem::Current().LoadAsset(key);
    auto asset = co_await load;
    // Kept only after the await succeeded, so that the operation can be released later.
    _queueLoads.push_back(load);
    ++counter;
    // A fraction, not a percentage: four keys, none present beforehand, report 0.25, 0.5, 0.75 and
    // 1.
    _onLoadProgress.Invoke(static_cast<float>(counter) / static_cast<float>(keys.size()));
    Depug::LogColor("AddKey : " + key, LogColors::White);
    // Stored under the requested key rather than the asset's name. An entry that appeared under
    // that key during the await stays.
    _objectLoadHandleCollection.try_emplace(key, StoredAsset{asset, ""});
  }
}

Engine::Task<void> AssetLoaderHandle::AddLoaderKey(std::string key) {
  auto self = std::static_pointer_cast<AssetLoaderHandle>(shared_from_this());
  for (auto& data : _preloaderData)
    if (data.Key == key) {
      // The await may outlast the list entry, so a copy is loaded, and co_return leaves the loop
      // before its iterator is used again. The entry stays queued; an unknown key completes with
      // nothing done.
      AssetLoaderData copy = data;
      co_await AddLoaderData(copy);
      co_return;
    }
}

void AssetLoaderHandle::ReleaseObjectLoadHandleCollection() {
  for (auto& [key, loads] : _keyLoads)
    for (auto& load : loads) load.Release();
  _keyLoads.clear();
  // These operations sit outside _keyLoads, so they need a release of their own.
  for (auto& load : _queueLoads) load.Release();
  _queueLoads.clear();
  _objectLoadHandleCollection.clear();
}

void AssetLoaderHandle::ReleaseAssetLoaderLocationCollection() { _resourceLocationCollection.clear(); }

void AssetLoaderHandle::PrepareLoad(bool showPopup) {
  if (!showPopup) LoadStart().Forget();
}

Engine::Task<void> AssetLoaderHandle::LoadStart() { co_await Load(); }

void AssetLoaderHandle::OnDestroy() {
  if (ContentSystem::HasCurrent()) ReleaseAll();
}

// If OnDestroy follows, its ReleaseAll finds the loader data already gone and releases nothing
// twice.
void AssetLoaderHandle::OnApplicationQuit() {
  if (ContentSystem::HasCurrent()) ReleaseAll();
}

}  // namespace Halfday
