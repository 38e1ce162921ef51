/*
 * Forwards loads, scene changes and catalog updates to the current ContentSystem and keeps the
 * little state they need between calls. Init starts the initialisation, whose completion sets the
 * flag that LoadingAssetFromCloud uses to choose between downloading the patch and waiting or
 * failing. Patch progress and the final result go out through two listener lists. The longer jobs
 * are coroutines that poll an operation once a frame, copy what they need from it and then release
 * it. LoadObject is the exception: it keeps its operation in a dictionary, so that the loaded
 * object stays held until the dictionary is cleared.
 */
#include "content/bundles/AddressableManager.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/localization/NumberText.h"

namespace Halfday {

namespace Log = Engine::Log;
using Engine::Content::Asset;
using Engine::Content::ContentSystem;
using Engine::Content::Operation;
using Engine::Content::OperationStatus;

void AddressableManager::DescribeFields(Engine::FieldList<AddressableManager>& f) {
  f.Add("label", &AddressableManager::label);
  f.AddOperation("LoadingAssetFromCloud", &AddressableManager::LoadingAssetFromCloud);
}

void AddressableManager::Init() {
  if (!ContentSystem::HasCurrent()) {
    Log::Error("AddressableManager: there is no content system; the patch cannot load");
    return;
  }
  _initialisation = ContentSystem::Current().Initialize();
  // The callback holds only a weak pointer, so a pending initialisation does not keep the
  // component alive, and a component that is gone or no longer alive is skipped.
  std::weak_ptr<AddressableManager> weak = std::static_pointer_cast<AddressableManager>(shared_from_this());
  _initialisation.AddCompleted([weak](Operation<bool> op) {
    if (auto self = weak.lock(); self && Engine::Alive(self)) self->AddressableManager_Completed(op);
  });
}

void AddressableManager::AddressableManager_Completed(const Operation<bool>& initialisation) {
  _initialized = initialisation.Status() == OperationStatus::Succeeded;
}

void AddressableManager::LoadingAssetFromCloud() {
  if (_initialized) {
    _patch = DownloadDependencies();
    return;
  }
  // A screen that waits for the patch hears why it will not come.
  _patch = FailAfterInitialisation();
}

// Despite the name this can end in a download: if the initialisation is still running it waits for
// it, and goes on to fail only when that did not succeed. An initialisation that was never
// started, or has already failed, is reported without waiting.
Engine::Task<void> AddressableManager::FailAfterInitialisation() {
  // Holds the component for as long as the coroutine is suspended, since members are used after
  // each wait.
  auto self = std::static_pointer_cast<AddressableManager>(shared_from_this());
  if (_initialisation.IsValid() && !_initialisation.IsDone()) {
    auto waitForIt = Engine::WaitUntil([op = _initialisation] { return op.IsDone(); });
    co_await waitForIt;
    if (_initialized) {
      auto download = DownloadDependencies();
      co_await download;
      co_return;
    }
  }
  Log::Error("AddressableManager: the content system did not initialise; the patch cannot load");
  Report("Load Patch Failed", 0);
  OnLoadCompleted.Invoke(false);
}

Engine::Task<void> AddressableManager::DownloadDependencies() {
  auto self = std::static_pointer_cast<AddressableManager>(shared_from_this());
  ContentSystem& content = ContentSystem::Current();
  auto locations = content.LoadResourceLocations({label});
  while (!locations.IsDone()) co_await Engine::NextFrame();
  auto size = content.GetDownloadSize({label});
  while (!size.IsDone()) co_await Engine::NextFrame();
  bool outcome = false;
  const long long bytes = size.Result().value_or(0);
  // With nothing to fetch the download is skipped, and the outcome rests on the location lookup
  // alone.
  if (bytes > 0 && locations.Status() == OperationStatus::Succeeded) {
    auto download = content.DownloadDependencies(*locations.Result());
    while (!download.IsDone()) {
      // Until the download knows its own total, the size queried beforehand stands in, so the text
      // does not show a total of 0.
      Report(SizeText(download.DownloadedBytes(), download.TotalBytes() > 0 ? download.TotalBytes() : bytes),
             download.PercentComplete());
      co_await Engine::NextFrame();
    }
    Report("Resource Checking...", 1);
    outcome = download.Status() == OperationStatus::Succeeded;
    if (outcome) Report("Patch Loaded", 1);
    else Report("Patch Load Failed", 0);
    download.Release();
  } else {
    Report("Resource Checking...", 1);
    outcome = locations.Status() == OperationStatus::Succeeded;
  }
  locations.Release();
  size.Release();
  if (outcome) Report("Load Patch Completed", 1);
  else Report("Load Patch Failed", 0);
  // Sent after the last status text, once per run, so a listener can treat it as the end of the
  // patch.
  OnLoadCompleted.Invoke(outcome);
}

void AddressableManager::Report(const std::string& text, float fraction) {
  OnFileSizeDownloadUpdate.Invoke(text, fraction);
}

Operation<Engine::Ref<Asset>> AddressableManager::GetAsset(const std::string& key) {
  return ContentSystem::Current().LoadAsset(key);
}

void AddressableManager::GetAsset(const std::string& key, std::function<void(Engine::Ref<Asset>)> callback) {
  ContentSystem::Current().LoadAsset(key).AddCompleted([callback](Operation<Engine::Ref<Asset>> op) {
    if (callback) callback(op.Result().value_or(nullptr));
  });
}

bool AddressableManager::ReleaseAssetInstance(const Engine::Ref<Engine::GameObject>& instance) {
  return ContentSystem::Current().ReleaseInstance(instance);
}

// The key is taken by value because the coroutine still uses it after the caller's string may be
// gone.
Engine::Task<void> AddressableManager::RequestLoadScene(std::string key, std::function<void()> callback) {
  auto self = std::static_pointer_cast<AddressableManager>(shared_from_this());
  auto load = ContentSystem::Current().LoadScene(key, Engine::LoadSceneMode::Additive, true, 100);
  while (!load.IsDone()) co_await Engine::NextFrame();
  // Runs whether or not the load succeeded, and before m_CurrentSceneLoaded changes, so a callback
  // that reads CurrentSceneLoaded still gets the previous scene.
  if (callback) callback();
  if (load.Status() == OperationStatus::Succeeded) m_CurrentSceneLoaded = load;
  else Log::Error("AddressableManager: the scene '{}' did not load: {}", key, load.Error());
}

// Hands the operation to the caller and, unlike the coroutine overload, leaves
// m_CurrentSceneLoaded alone.
Operation<Engine::Content::SceneInstance> AddressableManager::RequestLoadScene(const std::string& key,
                                                                               Engine::LoadSceneMode mode) {
  return ContentSystem::Current().LoadScene(key, mode, true, 100);
}

Operation<bool> AddressableManager::RequestUnLoadScene(const Operation<Engine::Content::SceneInstance>& scene) {
  return ContentSystem::Current().UnloadScene(scene);
}

Engine::Task<void> AddressableManager::CheckCatalogs() {
  auto self = std::static_pointer_cast<AddressableManager>(shared_from_this());
  auto check = ContentSystem::Current().CheckForCatalogUpdates();
  while (!check.IsDone()) co_await Engine::NextFrame();
  // Copied out so that the check can be released before the update starts. A check without a
  // result gives an empty list, and nothing is updated.
  const std::vector<std::string> catalogs = check.Result().value_or(std::vector<std::string>{});
  check.Release();
  if (catalogs.empty()) co_return;
  auto update = ContentSystem::Current().UpdateCatalogs(catalogs);
  while (!update.IsDone()) co_await Engine::NextFrame();
  update.Release();
}

void AddressableManager::GetObjectCount(const std::string& countedLabel, std::function<void(int)> callback) {
  auto locations = ContentSystem::Current().LoadResourceLocations({countedLabel});
  locations.AddCompleted([callback](Operation<std::vector<Engine::Content::ResourceLocation>> op) {
    // A lookup without a result counts as 0. The operation is released only after its size has
    // been read.
    if (callback) callback(op.Result() ? static_cast<int>(op.Result()->size()) : 0);
    op.Release();
  });
}

Engine::Task<Engine::Ref<Asset>> AddressableManager::LoadObject(std::string name) {
  auto self = Instance();
  if (auto it = self->_objectDic.find(name); it != self->_objectDic.end()) co_return it->second.object;
  auto load = ContentSystem::Current().LoadAsset(name);
  while (!load.IsDone()) co_await Engine::NextFrame();
  // A failed load reaches the awaiting caller as an exception and is not cached, so a later call
  // with that name tries again.
  if (load.Status() != OperationStatus::Succeeded) {
    load.Release();
    throw Engine::Content::ContentException("LoadObject " + name + ": " + load.Error());
  }
  Engine::Ref<Asset> object = load.Result().value_or(nullptr);
  // The name is looked up a second time because another call for it may have finished during the
  // wait. The entry already there stays, and this call releases its own load.
  if (object && !self->_objectDic.contains(name)) self->_objectDic.emplace(name, Cached{object, load});
  else load.Release();  // a load that is not stored is released at once
  co_return object;
}

// Each cached load is released before its entry goes; afterwards LoadObject loads every name
// afresh.
void AddressableManager::ClearDictionaryAsset() {
  for (auto& [name, cached] : _objectDic) {
    Log::Info("ClearAsset name " + (cached.object ? cached.object->Name() : name));
    cached.load.Release();
  }
  _objectDic.clear();
}

// Divides by 1024 twice, so 1572864 bytes give 1.5. The float holds whole byte counts exactly only
// up to 16777216; larger ones may be rounded, too little to matter at two decimals for ordinary
// sizes.
double AddressableManager::ConvertBytesToMegabytes(std::int64_t bytes) {
  return static_cast<double>(static_cast<float>(bytes) / 1024.0f / 1024.0f);
}

std::string AddressableManager::SizeText(std::int64_t downloaded, std::int64_t total) {
  return Engine::Localization::FormatFixed(ConvertBytesToMegabytes(downloaded), 2) + " MB. / " +
         Engine::Localization::FormatFixed(ConvertBytesToMegabytes(total), 2) + " MB.";
}

}  // namespace Halfday
