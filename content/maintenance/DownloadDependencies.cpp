/*
 * Starts the content system and runs the maintenance sequence: look for catalog updates, clear the
 * caches, update the catalogs, then download the dependencies of all keys behind a panel.
 * UpdateCatalogs starts the sequence without waiting for it, so the outcome reaches others through
 * the AddressableEvents signals and the log. AddressablemanagerCompleted holds the _running flag
 * while the sequence is under way.
 */
#include "content/maintenance/DownloadDependencies.h"

#include "content/maintenance/AddressableEvents.h"
#include "content/maintenance/UILoadDependencies.h"
#include "core/keys/CanvasKeys.h"
#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/SceneData.h"

namespace Halfday {

namespace Log = Engine::Log;
using namespace Engine::Content;

// Reuses a ClearDependencies already on the object, so handles tracked there are released too;
// otherwise one is added, since the maintenance uses the pointer without a test.
void DownloadDependencies::Wake() {
  _clearDependencies = GetComponent<ClearDependencies>();
  if (!_clearDependencies) _clearDependencies = Owner().AddComponent<ClearDependencies>();
}

void DownloadDependencies::Init() {
  auto init = ContentSystem::Current().Initialize();
  // The callback captures nothing of this component, so it may still run after the component has
  // been destroyed.
  init.AddCompleted([](const Operation<bool>& op) {
    if (op.Status() != OperationStatus::Succeeded) {
      Log::Error("The content system could not be initialised: {}", op.Error());
      return;
    }
    Log::Info("The content system is initialised");
    AddressableEvents::OnDownloadDependenciesComplete.OnNext(Engine::Unit{});
  });
}

void DownloadDependencies::UpdateCatalogs() { RunUpdateCatalogs().Forget(); }

Engine::Task<void> DownloadDependencies::RunUpdateCatalogs() {
  auto self = shared_from_this();
  try {
    std::vector<std::string> ids = co_await ContentSystem::Current().CheckForCatalogUpdates();
    // The sequence runs on its own from here, so the catch below covers the check for updates;
    // AddressablemanagerCompleted has a catch for its own failures.
    AddressablemanagerCompleted(std::move(ids)).Forget();
  } catch (const std::exception& e) {
    Log::Error("UpdateCatalogs failed: {}", e.what());
  }
}

Engine::Task<void> DownloadDependencies::AddressablemanagerCompleted(std::vector<std::string> catalogIds) {
  auto self = shared_from_this();
  if (_running) {
    auto idle = Engine::WaitUntil([this] { return !_running; });
    co_await idle;
  }
  _running = true;
  try {
    Log::Info("checkcount {}", catalogIds.size());
    co_await _clearDependencies->ClearAllDependenciesAsync();
    // An empty id list skips just the catalog update; the clearing above and the download below
    // take place either way.
    if (!catalogIds.empty()) {
      auto update = ContentSystem::Current().UpdateCatalogs(catalogIds);
      co_await update;
      update.Release();
    }
    co_await DownloadAllDependencies();
  } catch (const std::exception& e) {
    Log::Error("The content maintenance failed: {}", e.what());
  }
  // Reached after a caught failure as well; if the flag stayed set, later runs would wait without
  // end.
  _running = false;
}

Engine::Task<bool> DownloadDependencies::DownloadAllDependencies() {
  auto self = shared_from_this();
  ContentSystem& content = ContentSystem::Current();
  Log::Info("DownloadAllDependencies");
  std::vector<std::string> keys = content.AllKeys();
  Log::Info("allKeys: {}", keys.size());
  for (auto& key : keys) Log::Info("Key: {}", key);
  auto size = content.GetDownloadSize(keys);
  co_await size;
  auto locations = content.LoadResourceLocations(keys, MergeMode::Union);
  std::vector<ResourceLocation> found = co_await locations;
  // Each run keeps its own download, so a second run never releases the first one's.
  Operation<bool> download = content.DownloadDependencies(found);
  download.AddCompleted([](auto) { Log::Info("OnComplete"); });

  Log::Info("GetResourceFaderCanvas");
  if (BuiltinResources::HasCurrent()) {
    auto panel = BuiltinResources::Current().Load<TemplateAsset>(std::string(CanvasKeys::UI_LOADDEPENDENCIES));
    auto instance = panel ? Engine::Instantiate(panel->Root()) : nullptr;
    // The panel subscribes to the end signals here, before the wait below, so it is listening when
    // one of them is published.
    if (auto ui = instance ? instance->GetComponent<UILoadDependencies>() : nullptr)
      ui->SetupDownloadDependencies(download);
    else
      Log::Error("The panel {} could not be shown", CanvasKeys::UI_LOADDEPENDENCIES);
  }
  size.Release();
  locations.Release();

  Log::Info("Start Download ");
  while (!download.IsDone()) co_await Engine::NextFrame();
  // The outcome is kept before the handle is released, because the choice of signal and the return
  // value both need it afterwards.
  bool ok = download.Status() == OperationStatus::Succeeded;
  if (ok) Log::Info("Download OK — bundles cached.");
  else Log::Error("Download failed");
  if (download.IsValid()) {
    download.Release();
    Log::Info("✅Release downloadhandle");
    // A failed download is announced as failed, never as finished.
    if (ok) AddressableEvents::OnDownloadDependenciesComplete.OnNext(Engine::Unit{});
    else AddressableEvents::OnDownloadDependenciesFailed.OnNext(Engine::Unit{});
  }
  co_return ok;
}

}  // namespace Halfday
