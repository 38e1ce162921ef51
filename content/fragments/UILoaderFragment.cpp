#include "content/fragments/UILoaderFragment.h"

#include "content/fragments/LoaderDataResource.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/keys/AssetKeys.h"
#include "engine/kernel/Log.h"

namespace Halfday {

void UILoaderFragment::AddListener() {
  auto self = std::static_pointer_cast<UILoaderFragment>(shared_from_this());
  _disposables.push_back(AssetLoaderHandle::OnAssetLoderCompleted.Subscribe([self](const std::string& key) {
    auto keep = self;  // the handler may let go of the last reference below
    Engine::Log::Info("UILoaderFragment loadAssetCompleted {}", key);
    if (key == LoaderKeys::UI) keep->Dispose();
  }));
}

Engine::Task<void> UILoaderFragment::Start() {
  auto self = shared_from_this();
  Engine::Log::Info("UILoaderFragment start");
  AddListener();
  const std::string name(LoaderDataName);
  try {
    auto read = ReadLoaderData(name);
    std::optional<AssetLoaderData> data = co_await read;
    if (!data) throw MissingLoaderData(name);
    // It would otherwise stay subscribed for the rest of the run.
    if (data->Key != LoaderKeys::UI)
      Engine::Log::Warning("UILoaderFragment: the loader data '{}' has the key '{}', not '{}'", name, data->Key,
                           LoaderKeys::UI);
    auto load = PreloadAndLoad(name, *data);
    co_await load;
  } catch (const Engine::OperationCanceledException&) {
    throw;
  } catch (...) {
    // A failed start must not keep listening and react to someone else's load later.
    Dispose();
    throw;
  }
  auto base = FragmentLoaderHandle::Start();
  base.Forget();
}

}  // namespace Halfday
