#pragma once
// The content-bundle system: assets and scenes addressed by key and label through a catalog.
// Loads are reference-counted (one release per load); scenes load by key in single or additive
// mode; remote bundles are fetched into a cache under the data folder and checked by size and
// SHA-256 before use. Every call returns an Operation that completes on the frame loop after
// the configured latency (frames), so tests can make loads slow or fast on the virtual clock.
#include "engine/content/Asset.h"
#include "engine/content/Catalog.h"
#include "engine/content/Operation.h"
#include "engine/kernel/Scene.h"
#include "engine/kernel/Task.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Content {

enum class MergeMode { Union, Intersection };

// A loaded scene; with activation deferred, Activate() puts it into the scene manager.
class SceneInstance {
 public:
  SceneHandle Scene() const;
  bool IsActivated() const;
  Operation<bool> Activate() const;

 private:
  friend class ContentSystem;
  struct State;
  std::shared_ptr<State> _state;
};

// Downloads a bundle's bytes to a file; the content system checks size and hash afterwards.
// Returns false (after logging) on failure. Progress reports bytes so far.
using BundleFetcher = std::function<Task<bool>(const BundleInfo& bundle, const std::filesystem::path& target,
                                               std::function<void(long long)> progress)>;

struct ContentOptions {
  std::filesystem::path CatalogFile;  // empty: <assets>/content/catalog.json
  std::filesystem::path CacheFolder;  // empty: <data>/ContentCache
  int LoadLatencyFrames = 1;
  BundleFetcher Fetcher;  // needed for remote bundles only
};

class ContentSystem {
 public:
  explicit ContentSystem(ContentOptions options = {});
  ~ContentSystem();
  ContentSystem(const ContentSystem&) = delete;
  ContentSystem& operator=(const ContentSystem&) = delete;

  static ContentSystem& Current();
  static bool HasCurrent();

  Operation<bool> Initialize();
  bool IsInitialized() const;

  Operation<std::vector<ResourceLocation>> LoadResourceLocations(const std::vector<std::string>& keysOrLabels,
                                                                 MergeMode mode = MergeMode::Union,
                                                                 std::optional<AssetType> type = std::nullopt);
  Operation<Ref<Asset>> LoadAsset(const ResourceLocation& location);
  Operation<Ref<Asset>> LoadAsset(const std::string& key);
  // A clone of a template asset, under parent or in the active scene; ReleaseInstance destroys
  // it and releases the template.
  Operation<Ref<GameObject>> Instantiate(const std::string& key, const Ref<GameObject>& parent = nullptr);
  bool ReleaseInstance(const Ref<GameObject>& instance);

  Operation<SceneInstance> LoadScene(const std::string& key, LoadSceneMode mode, bool activateOnLoad = true,
                                     int priority = 100);
  // Unloads the scene and releases the load.
  Operation<bool> UnloadScene(const Operation<SceneInstance>& load);

  Operation<long long> GetDownloadSize(const std::vector<std::string>& keysOrLabels);
  Operation<bool> DownloadDependencies(const std::vector<std::string>& keysOrLabels);
  Operation<bool> DownloadDependencies(const std::vector<ResourceLocation>& locations);
  // Deletes the cached bundles of these locations; false when one could not be deleted.
  bool ClearDependencyCache(const std::vector<ResourceLocation>& locations);
  // Deletes cached bundles the catalog no longer names.
  Operation<bool> CleanBundleCache();
  Operation<std::vector<std::string>> CheckForCatalogUpdates();
  Operation<bool> UpdateCatalogs(const std::vector<std::string>& catalogIds);

  // Every key and label of the catalog, without repeats, in first-seen order.
  std::vector<std::string> AllKeys() const;

  // How many loads of a key are held; 0 when it is not loaded.
  int LoadCount(const std::string& key) const;
  const std::filesystem::path& CacheFolder() const;
  void SetLoadLatencyFrames(int frames);

  // Test hooks: a load of this key fails with a status, or the call itself throws.
  enum class Failure { None, Status, Throw };
  void InjectFailure(const std::string& key, Failure failure);

  struct Impl;

 private:
  std::shared_ptr<Impl> _impl;
};

}  // namespace Engine::Content
