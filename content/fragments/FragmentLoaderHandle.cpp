/*
 * Queues one loader data with the shared asset loader, drops the resource it came from and awaits
 * the loader's whole preload list, which may also hold entries queued by others.
 */
#include "content/fragments/FragmentLoaderHandle.h"

#include "content/fragments/LoaderDataResource.h"
#include "content/loader/AssetLoaderHandle.h"

namespace Halfday {

Engine::Task<void> FragmentLoaderHandle::Start() { co_return; }

Engine::Task<void> FragmentLoaderHandle::PreloadAndLoad(std::string name, AssetLoaderData data) {
  auto loader = AssetLoaderHandle::Instance();
  loader->AddPreloadData(data);
  UnloadLoaderData(name);
  auto load = loader->Load();
  co_await load;
}

void FragmentLoaderHandle::Dispose() {
  for (auto& d : _disposables) d.Dispose();
}

}  // namespace Halfday
