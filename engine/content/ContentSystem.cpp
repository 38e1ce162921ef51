/*
 * Runs catalog loads, scene loads and bundle downloads as operations that callers can await and
 * release. A typical call creates an operation, starts a coroutine on the shared Impl and returns
 * the operation; the coroutine spends the configured latency frames, does the work and ends in
 * Succeed or Fail. Initialize has to succeed before keys can be resolved, and bundled content has
 * to be downloaded before it can be loaded. Loaded assets are shared and counted per key, and
 * releasing a load's operation gives its count back.
 */
#include "engine/content/ContentSystem.h"

#include "engine/content/BundleInstall.h"
#include "engine/content/DocumentRead.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"

#include <fstream>
#include <set>
#include <sstream>

namespace Engine::Content {

namespace {
ContentSystem* g_current = nullptr;

// ok tells only whether the file opened, so an empty file is a success with empty text. Binary
// mode keeps the bytes as they are, which the comparison in CheckForCatalogUpdates relies on.
std::string ReadAll(const std::filesystem::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  if (!ok) return {};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

// What the copies of a SceneInstance share. Roots wait in pendingRoots between loading and
// activation; if the last copy goes before Activate, the destructor destroys them.
struct SceneInstance::State {
  std::string key;
  LoadSceneMode mode = LoadSceneMode::Additive;
  SceneHandle scene;
  std::vector<Ref<GameObject>> pendingRoots;
  bool activated = false;
  ~State() {
    for (auto& root : pendingRoots) GameObject::DestroyImmediate(root);
  }
};

SceneHandle SceneInstance::Scene() const { return _state ? _state->scene : SceneHandle(); }
bool SceneInstance::IsActivated() const { return _state && _state->activated; }

// Activation happens once. A later call skips the work and only reports whether the scene is still
// valid.
Operation<bool> SceneInstance::Activate() const {
  auto op = Operation<bool>::Create();
  if (!_state) {
    op.Fail("activated an empty scene instance");
    return op;
  }
  if (!_state->activated) {
    auto state = _state;
    // The list has to be empty from here on: ~State destroys whatever it still holds, and these
    // roots are about to belong to the scene.
    auto roots = std::move(state->pendingRoots);
    state->pendingRoots.clear();
    SceneManager& scenes = Runtime::Current().Scenes();
    state->scene = scenes.LoadScene(state->key, state->mode, [&](Engine::Scene& scene) {
      scenes.AddRoots(scene, roots);
      return true;
    });
    // Set whether or not LoadScene gave a valid scene, because the roots have been handed over and
    // a second attempt would have none to add.
    state->activated = true;
  }
  if (_state->scene.IsValid()) op.Succeed(true);
  else op.Fail("scene '" + _state->key + "' could not be activated");
  return op;
}

// Coroutines hold this by shared_ptr, so work still waiting for a frame keeps its state after the
// ContentSystem is destroyed.
struct ContentSystem::Impl : std::enable_shared_from_this<Impl> {
  ContentOptions options;
  std::filesystem::path catalogFile;
  std::filesystem::path cacheFolder;
  std::optional<Catalog> catalog;
  std::string catalogText;
  // One asset per key with the number of successful loads not yet released. Two loads of a key
  // share the asset with a count of 2, and the entry goes at the second release.
  struct Loaded {
    Ref<Asset> asset;
    int count = 0;
  };
  std::map<std::string, Loaded> loaded;
  // Keyed by address. The Ref in the value keeps the object alive, so the address cannot be reused
  // while the entry exists; the operation beside it holds the template's load count.
  std::map<const GameObject*, std::pair<Ref<GameObject>, Operation<Ref<Asset>>>> instances;
  std::map<std::string, Failure> failures;

  Failure FailureFor(const std::string& key) const {
    auto it = failures.find(key);
    return it == failures.end() ? Failure::None : it->second;
  }

  // Spends the frames set when the wait begins; changing the setting later does not alter a wait
  // under way. With 4 frames the progress goes 0, 0.25, 0.5, 0.75, and with 0 there is no wait at
  // all. self is passed by value so that the coroutine owns a reference.
  template <typename T>
  static Task<void> Latency(std::shared_ptr<Impl> self, Operation<T> op) {
    int frames = self->options.LoadLatencyFrames;
    for (int i = 0; i < frames; ++i) {
      op.SetPercent(static_cast<float>(i) / static_cast<float>(frames));
      co_await NextFrame();
    }
  }

  bool RequireCatalog(const std::string& what, std::string& error) const {
    if (catalog) return true;
    error = what + ": the content system is not initialised";
    return false;
  }

  // With the hash in the name, changed content under the same bundle name gets a new folder and is
  // not mistaken for the cached one. The old folder stays until CleanBundleCache.
  std::filesystem::path BundleFolder(const BundleInfo& b) const { return cacheFolder / (b.Name + "-" + b.Sha256); }
  // The folder's existence is enough, because InstallBundle renames it into place only after
  // complete unpacking.
  bool IsCached(const BundleInfo& b) const { return std::filesystem::is_directory(BundleFolder(b)); }

  // Where a location's bytes are on disk.
  std::optional<std::filesystem::path> FileOf(const ResourceLocation& loc, std::string& error) const {
    if (loc.Bundle.empty()) return Runtime::Current().App().AssetsPath() / loc.Path;
    const BundleInfo* b = catalog->FindBundle(loc.Bundle);
    if (!b || !IsCached(*b)) {
      error = "the bundle '" + loc.Bundle + "' of '" + loc.PrimaryKey + "' is not downloaded";
      return std::nullopt;
    }
    return BundleFolder(*b) / loc.Path;
  }

  // The file of a location whose load has latency frames to spend, read meanwhile on a worker;
  // null when the load reads nothing or reads in place.
  std::shared_ptr<DocumentRead> StartRead(const ResourceLocation& loc) const {
    // Without latency frames there is no waiting time to use, and an asset already loaded needs no
    // file.
    if (options.LoadLatencyFrames <= 0 || !catalog || loaded.contains(loc.PrimaryKey)) return nullptr;
    if (loc.Type == AssetType::Binary || FailureFor(loc.PrimaryKey) == Failure::Status) return nullptr;
    std::string error;
    // The error is dropped on purpose: the load resolves the file again after the wait and reports
    // the problem then.
    auto file = FileOf(loc, error);
    return file ? DocumentRead::Start(std::move(*file)) : nullptr;
  }

  // The document of `file`: the one read ahead when it is of that file, else read now.
  static nlohmann::json ReadDocument(const std::filesystem::path& file, const std::shared_ptr<DocumentRead>& ahead) {
    // The paths can differ when the catalog was replaced during the wait, for instance with a new
    // bundle hash; the early read is then ignored.
    return ahead && ahead->File() == file ? ahead->Take() : SceneData::ReadFile(file);
  }

  Ref<Asset> Build(const ResourceLocation& loc, const std::shared_ptr<DocumentRead>& ahead, std::string& error) const {
    auto file = FileOf(loc, error);
    if (!file) return nullptr;
    // The asset is named after its file, not its key: "templates/UIMainMenu.json" gives
    // "UIMainMenu".
    std::string name = std::filesystem::path(loc.Path).stem().string();
    if (loc.Type == AssetType::Binary) {
      // Binary content is not read here, only its presence is checked, since the asset carries
      // just the path.
      if (!std::filesystem::is_regular_file(*file)) {
        error = "'" + loc.PrimaryKey + "': " + file->string() + " is missing";
        return nullptr;
      }
      return std::make_shared<BinaryAsset>(name, *file);
    }
    try {
      auto document = ReadDocument(*file, ahead);
      // RunLoad turns scenes away before calling Build, so what is left after data is a template.
      if (loc.Type == AssetType::Data) return std::make_shared<DataAsset>(name, std::move(document));
      auto root = SceneData::BuildTemplate(document, file->string());
      root->SetName(name);
      return std::make_shared<TemplateAsset>(name, root);
    } catch (const SceneDataError& e) {
      error = "'" + loc.PrimaryKey + "': " + e.what();
      return nullptr;
    }
  }

  // Erasing the entry drops only the system's own reference; code that still holds the asset keeps
  // it alive.
  void ReleaseKey(const std::string& key) {
    auto it = loaded.find(key);
    if (it == loaded.end()) return;
    if (--it->second.count <= 0) loaded.erase(it);
  }

  // The parameters are by value because the coroutine outlives the call that started it, and
  // references would dangle after the first wait.
  static Task<void> RunLoad(std::shared_ptr<Impl> self, Operation<Ref<Asset>> op, ResourceLocation loc) {
    // Started before the wait, so the worker reads during the latency frames.
    const auto ahead = self->StartRead(loc);
    co_await Latency(self, op);
    std::string error;
    if (self->FailureFor(loc.PrimaryKey) == Failure::Status) error = "'" + loc.PrimaryKey + "': injected failure";
    Ref<Asset> asset;
    if (error.empty()) {
      // Looked up after the wait, because another load of the same key may have finished
      // meanwhile; its asset is then shared instead of built twice.
      if (auto it = self->loaded.find(loc.PrimaryKey); it != self->loaded.end()) {
        asset = it->second.asset;
      } else if (loc.Type == AssetType::Scene) {
        error = "'" + loc.PrimaryKey + "' is a scene; load it with LoadScene";
      } else if ((asset = self->Build(loc, ahead, error))) {
        // The new entry has a count of 0 until the increment below, which serves new and shared
        // assets alike.
        self->loaded[loc.PrimaryKey].asset = asset;
      }
    }
    if (!asset) {
      Log::Error("LoadAsset failed: {}", error);
      op.Fail(error);
      co_return;
    }
    ++self->loaded[loc.PrimaryKey].count;
    // A strong reference would form a cycle: instances holds operations, and their callbacks would
    // hold the Impl that owns instances. After the Impl is gone, a release has nothing left to
    // count.
    std::weak_ptr<Impl> weak = self;
    op.SetOnReleased([weak, key = loc.PrimaryKey] {
      if (auto s = weak.lock()) s->ReleaseKey(key);
    });
    // Comes last, so that whoever resumes on success finds the count raised and the release
    // callback in place.
    op.Succeed(asset);
  }

  // Builds the scene's roots from its document and puts them in a SceneInstance. With activate
  // false they stay pending until the caller activates the instance.
  static Task<void> RunScene(std::shared_ptr<Impl> self, Operation<SceneInstance> op, std::string key,
                             LoadSceneMode mode, bool activate) {
    std::shared_ptr<DocumentRead> ahead;
    // This pointer serves only to start the early read and is not kept across the wait.
    if (const ResourceLocation* at = self->catalog ? self->catalog->Find(key) : nullptr; at && at->Type == AssetType::Scene)
      ahead = self->StartRead(*at);
    co_await Latency(self, op);
    std::string error;
    const ResourceLocation* loc = nullptr;
    if (self->RequireCatalog("LoadScene '" + key + "'", error)) {
      // Looked up afresh, since an Initialize finishing during the wait replaces the catalog and
      // the entries that pointers refer to.
      loc = self->catalog->Find(key);
      if (!loc || loc->Type != AssetType::Scene) error = "no scene with the key '" + key + "'";
      else if (self->FailureFor(key) == Failure::Status) error = "'" + key + "': injected failure";
    }
    std::vector<Ref<GameObject>> roots;
    if (error.empty()) {
      if (auto file = self->FileOf(*loc, error)) {
        try {
          roots = SceneData::Build(ReadDocument(*file, ahead), file->string());
        } catch (const SceneDataError& e) {
          error = e.what();
        }
      }
    }
    if (!error.empty()) {
      Log::Error("LoadScene failed: {}", error);
      op.Fail(error);
      co_return;
    }
    SceneInstance instance;
    instance._state = std::make_shared<SceneInstance::State>();
    instance._state->key = key;
    instance._state->mode = mode;
    instance._state->pendingRoots = std::move(roots);
    if (activate) instance.Activate();
    std::weak_ptr<SceneInstance::State> state = instance._state;
    // Releasing the load unloads an activated scene. One never activated has no valid handle, and
    // its roots are destroyed with the state.
    op.SetOnReleased([state] {
      auto s = state.lock();
      if (s && s->scene.IsValid()) Runtime::Current().Scenes().UnloadScene(s->scene);
    });
    op.Succeed(instance);
  }

  // Fetches and installs the bundles one after another. The first failure ends the run, but
  // bundles installed before it stay cached and are skipped next time.
  static Task<void> RunDownload(std::shared_ptr<Impl> self, Operation<bool> op, std::vector<BundleInfo> bundles) {
    co_await Latency(self, op);
    long long total = 0;
    // Cached bundles count in the total and are added to done when skipped. With a cached bundle
    // of 100 bytes and a missing one of 300, 150 fetched bytes report 250 of 400, or 0.625.
    for (auto& b : bundles) total += b.Size;
    long long done = 0;
    op.SetBytes(0, total);
    bool ok = true;
    for (auto& b : bundles) {
      if (self->IsCached(b)) {
        done += b.Size;
        continue;
      }
      // Tested only for a bundle that is missing, so a fully cached request succeeds without a
      // fetcher.
      if (!self->options.Fetcher) {
        Log::Error("Bundle '{}' cannot be downloaded: no fetcher is configured", b.Name);
        ok = false;
        break;
      }
      std::error_code ec;
      std::filesystem::create_directories(self->cacheFolder, ec);
      auto partial = self->cacheFolder / (b.Name + "-" + b.Sha256 + ".zip.part");
      // The bytes finished before this bundle; the fetcher reports counts for the current bundle
      // alone.
      long long base = done;
      // Named before the await: g++ 12 destroys a co_await operand's temporaries twice.
      std::function<void(long long)> progress = [op, base, total](long long bytes) {
        op.SetBytes(base + bytes, total);
        if (total > 0) op.SetPercent(static_cast<float>(base + bytes) / static_cast<float>(total));
      };
      Task<bool> fetch = self->options.Fetcher(b, partial, progress);
      bool fetched = co_await fetch;
      if (fetched && !InstallBundle(b, partial, self->BundleFolder(b))) fetched = false;
      // The archive is removed after success and failure alike, because only the unpacked folder
      // is kept.
      std::filesystem::remove(partial, ec);
      if (!fetched) {
        ok = false;
        break;
      }
      done += b.Size;
      op.SetBytes(done, total);
    }
    if (ok) op.Succeed(true);
    else op.Fail("the dependency download failed");
  }


  // Each bundle appears once, in order of first use, so three entries from one bundle cause one
  // download and its size is counted once. Needs the catalog to be loaded.
  std::vector<BundleInfo> BundlesOf(const std::vector<ResourceLocation>& locations) const {
    std::vector<BundleInfo> out;
    std::set<std::string> seen;
    for (auto& loc : locations) {
      if (loc.Bundle.empty() || !seen.insert(loc.Bundle).second) continue;
      if (const BundleInfo* b = catalog->FindBundle(loc.Bundle)) out.push_back(*b);
    }
    return out;
  }
};

ContentSystem::ContentSystem(ContentOptions options) : _impl(std::make_shared<Impl>()) {
  auto& app = Runtime::Current().App();
  // Both paths are taken from options before it is moved into the Impl below.
  _impl->catalogFile = options.CatalogFile.empty() ? app.AssetsPath() / "content" / "catalog.json" : options.CatalogFile;
  _impl->cacheFolder = options.CacheFolder.empty() ? app.DataPath() / "ContentCache" : options.CacheFolder;
  _impl->options = std::move(options);
  g_current = this;
}

ContentSystem::~ContentSystem() {
  if (g_current == this) g_current = nullptr;
}

ContentSystem& ContentSystem::Current() {
  if (!g_current) {
    Log::Error("No content system is running");
    std::abort();
  }
  return *g_current;
}

bool ContentSystem::HasCurrent() { return g_current != nullptr; }

Operation<bool> ContentSystem::Initialize() {
  auto result = Operation<bool>::Create();
  // The lambda captures nothing: captures live in the closure, a temporary gone at the end of this
  // statement, while parameters are copied into the coroutine's frame and survive the wait.
  [](std::shared_ptr<Impl> self, Operation<bool> op) -> Task<void> {
    co_await Impl::Latency(self, op);
    bool readable = false;
    std::string text = ReadAll(self->catalogFile, readable);
    try {
      if (!readable) throw ContentException(self->catalogFile.string() + ": cannot be read");
      // FromText throws before the assignment, so a failed reload leaves the earlier catalog and
      // its text in use.
      self->catalog = Catalog::FromText(text, self->catalogFile.string());
      self->catalogText = std::move(text);
      op.Succeed(true);
    } catch (const ContentException& e) {
      Log::Error("Content system initialisation failed: {}", e.what());
      op.Fail(e.what());
    }
  }(_impl, result).Forget();
  return result;
}

bool ContentSystem::IsInitialized() const { return _impl->catalog.has_value(); }

Operation<std::vector<ResourceLocation>> ContentSystem::LoadResourceLocations(
    const std::vector<std::string>& keysOrLabels, MergeMode mode, std::optional<AssetType> type) {
  auto result = Operation<std::vector<ResourceLocation>>::Create();
  [](std::shared_ptr<Impl> self, Operation<std::vector<ResourceLocation>> op, std::vector<std::string> keys,
     MergeMode merge, std::optional<AssetType> only) -> Task<void> {
    // The catalog is checked after the wait, so an Initialize that finishes during these frames is
    // soon enough.
    co_await Impl::Latency(self, op);
    std::string error;
    if (!self->RequireCatalog("LoadResourceLocations", error)) {
      op.Fail(error);
      co_return;
    }
    op.Succeed(merge == MergeMode::Union ? self->catalog->Locate(keys, only) : self->catalog->LocateAll(keys, only));
  }(_impl, result, keysOrLabels, mode, type).Forget();
  return result;
}

Operation<Ref<Asset>> ContentSystem::LoadAsset(const ResourceLocation& location) {
  // An injected Throw leaves the call itself as an exception, while Status lets the call return
  // and fails the operation after the latency.
  if (_impl->FailureFor(location.PrimaryKey) == Failure::Throw)
    throw ContentException("'" + location.PrimaryKey + "': injected exception");
  auto op = Operation<Ref<Asset>>::Create();
  Impl::RunLoad(_impl, op, location).Forget();
  return op;
}

Operation<Ref<Asset>> ContentSystem::LoadAsset(const std::string& key) {
  const ResourceLocation* loc = _impl->catalog ? _impl->catalog->Find(key) : nullptr;
  // An unknown key fails at once, without the latency frames a known one spends.
  if (!loc) {
    auto op = Operation<Ref<Asset>>::Create();
    std::string error = _impl->catalog ? "no asset with the key '" + key + "'" : "the content system is not initialised";
    Log::Error("LoadAsset failed: {}", error);
    op.Fail(error);
    return op;
  }
  return LoadAsset(*loc);
}

Operation<Ref<GameObject>> ContentSystem::Instantiate(const std::string& key, const Ref<GameObject>& parent) {
  auto result = Operation<Ref<GameObject>>::Create();
  // Started outside the coroutine, so an injected exception reaches the caller directly instead of
  // being caught below.
  auto assetLoad = LoadAsset(key);
  [](std::shared_ptr<Impl> self, Operation<Ref<GameObject>> op, Operation<Ref<Asset>> load,
     Ref<GameObject> under) -> Task<void> {
    try {
      auto asset = co_await load;
      auto templ = std::dynamic_pointer_cast<TemplateAsset>(asset);
      if (!templ) throw ContentException("'" + asset->Name() + "' is not a template");
      auto instance = Engine::Instantiate(templ->Root(), under);
      if (!instance) throw ContentException("'" + asset->Name() + "' could not be instantiated");
      // The load is kept with the instance, which holds the template's count until
      // ReleaseInstance.
      self->instances[instance.get()] = {instance, load};
      op.Succeed(instance);
    } catch (const ContentException& e) {
      // No instance was recorded that could release the load later, so its count is given back
      // here.
      load.Release();
      op.Fail(e.what());
    }
  }(_impl, result, assetLoad, parent).Forget();
  return result;
}

// Returns false for an object that Instantiate did not create or that was released before. The
// entry is erased last because both steps before it read from it.
bool ContentSystem::ReleaseInstance(const Ref<GameObject>& instance) {
  auto it = _impl->instances.find(instance.get());
  if (it == _impl->instances.end()) return false;
  GameObject::Destroy(it->second.first);
  it->second.second.Release();
  _impl->instances.erase(it);
  return true;
}

Operation<SceneInstance> ContentSystem::LoadScene(const std::string& key, LoadSceneMode mode, bool activateOnLoad,
                                                  int priority) {
  (void)priority;  // the desktop has one loading thread; the value is only carried
  if (_impl->FailureFor(key) == Failure::Throw) throw ContentException("'" + key + "': injected exception");
  auto op = Operation<SceneInstance>::Create();
  Impl::RunScene(_impl, op, key, mode, activateOnLoad).Forget();
  return op;
}

Operation<bool> ContentSystem::UnloadScene(const Operation<SceneInstance>& load) {
  auto op = Operation<bool>::Create();
  if (!load.IsValid() || !load.Result()) {
    op.Fail("the scene load is not valid");
    return op;
  }
  // The handle is read out first, because the loop below releases the load until it is no longer
  // valid, giving up the holds of other callers too.
  SceneHandle scene = load.Result()->Scene();
  if (scene.IsValid()) Runtime::Current().Scenes().UnloadScene(scene);
  while (load.IsValid()) load.Release();
  op.Succeed(true);
  return op;
}

// Answers without latency. Only bundles missing from the cache count, so 0 means nothing has to be
// fetched.
Operation<long long> ContentSystem::GetDownloadSize(const std::vector<std::string>& keysOrLabels) {
  auto op = Operation<long long>::Create();
  std::string error;
  if (!_impl->RequireCatalog("GetDownloadSize", error)) {
    op.Fail(error);
    return op;
  }
  long long size = 0;
  for (auto& b : _impl->BundlesOf(_impl->catalog->Locate(keysOrLabels, std::nullopt)))
    if (!_impl->IsCached(b)) size += b.Size;
  op.Succeed(size);
  return op;
}

Operation<bool> ContentSystem::DownloadDependencies(const std::vector<std::string>& keysOrLabels) {
  std::string error;
  if (!_impl->RequireCatalog("DownloadDependencies", error)) {
    auto op = Operation<bool>::Create();
    op.Fail(error);
    return op;
  }
  // Takes the union: a location matching one of the words is enough to bring in its bundle.
  return DownloadDependencies(_impl->catalog->Locate(keysOrLabels, std::nullopt));
}

Operation<bool> ContentSystem::DownloadDependencies(const std::vector<ResourceLocation>& locations) {
  auto op = Operation<bool>::Create();
  std::string error;
  if (!_impl->RequireCatalog("DownloadDependencies", error)) {
    op.Fail(error);
    return op;
  }
  Impl::RunDownload(_impl, op, _impl->BundlesOf(locations)).Forget();
  return op;
}

// A bundle that is not cached counts as cleared, since remove_all does not treat a missing folder
// as an error. Assets already in memory stay loaded.
bool ContentSystem::ClearDependencyCache(const std::vector<ResourceLocation>& locations) {
  if (!_impl->catalog) return false;
  bool ok = true;
  for (auto& b : _impl->BundlesOf(locations)) {
    std::error_code ec;
    std::filesystem::remove_all(_impl->BundleFolder(b), ec);
    if (ec) {
      Log::Error("Cannot clear the cached bundle '{}': {}", b.Name, ec.message());
      ok = false;
    }
  }
  return ok;
}

Operation<bool> ContentSystem::CleanBundleCache() {
  auto op = Operation<bool>::Create();
  std::set<std::string> keep;
  // Without a catalog the keep list is empty, and everything in the cache folder is removed.
  if (_impl->catalog)
    for (auto& b : _impl->catalog->Bundles()) keep.insert(b.Name + "-" + b.Sha256);
  std::error_code ec;
  bool ok = true;
  if (std::filesystem::is_directory(_impl->cacheFolder, ec)) {
    for (auto& entry : std::filesystem::directory_iterator(_impl->cacheFolder, ec)) {
      // Names have to match in full, so folders of older hashes and leftover ".zip.part" or
      // ".partial" items are removed too.
      if (keep.contains(entry.path().filename().string())) continue;
      // A separate code keeps one failed removal apart from the directory walk, and the remaining
      // items are still tried.
      std::error_code removeError;
      std::filesystem::remove_all(entry.path(), removeError);
      if (removeError) {
        Log::Error("Cannot clean {}: {}", entry.path().string(), removeError.message());
        ok = false;
      }
    }
  }
  if (ok) op.Succeed(true);
  else op.Fail("the bundle cache could not be cleaned");
  return op;
}

Operation<std::vector<std::string>> ContentSystem::CheckForCatalogUpdates() {
  auto op = Operation<std::vector<std::string>>::Create();
  bool readable = false;
  std::string text = ReadAll(_impl->catalogFile, readable);
  if (!readable) {
    op.Fail(_impl->catalogFile.string() + ": cannot be read");
    return op;
  }
  std::vector<std::string> ids;
  // Compared byte for byte with the text of the last successful Initialize, so even a change of
  // whitespace counts as an update. Before the first one the stored text is empty, and a catalog
  // with content is reported.
  if (text != _impl->catalogText) ids.push_back(_impl->catalogFile.filename().string());
  op.Succeed(ids);
  return op;
}

Operation<bool> ContentSystem::UpdateCatalogs(const std::vector<std::string>& catalogIds) {
  // There is one catalog file, so the ids matter only by being there or not.
  if (catalogIds.empty()) {
    auto op = Operation<bool>::Create();
    op.Succeed(true);
    return op;
  }
  // Assets already loaded stay under their keys, so a load after the update still shares the old
  // asset until its count has dropped to zero.
  return Initialize();
}

// Lists each key followed by its labels in catalog order, leaving out repeats: the key
// "UIMainMenu" with the label "MainMenu" gives both words. Empty without a catalog.
std::vector<std::string> ContentSystem::AllKeys() const {
  std::vector<std::string> keys;
  std::set<std::string> seen;
  if (!_impl->catalog) return keys;
  for (auto& loc : _impl->catalog->Entries()) {
    if (seen.insert(loc.PrimaryKey).second) keys.push_back(loc.PrimaryKey);
    for (auto& label : loc.Labels)
      if (seen.insert(label).second) keys.push_back(label);
  }
  return keys;
}

int ContentSystem::LoadCount(const std::string& key) const {
  // find is used because indexing would add an empty entry, which RunLoad would take for a loaded
  // asset.
  auto it = _impl->loaded.find(key);
  return it == _impl->loaded.end() ? 0 : it->second.count;
}

const std::filesystem::path& ContentSystem::CacheFolder() const { return _impl->cacheFolder; }

// Negative values become 0, which means no waiting.
void ContentSystem::SetLoadLatencyFrames(int frames) { _impl->options.LoadLatencyFrames = std::max(0, frames); }

// An injected failure stays until it is replaced or cleared with None, so repeated loads of the
// key keep failing.
void ContentSystem::InjectFailure(const std::string& key, Failure failure) {
  if (failure == Failure::None) _impl->failures.erase(key);
  else _impl->failures[key] = failure;
}

}  // namespace Engine::Content
