/*
 * Subscribes to the asset loader's two streams: a loaded name becomes the key of a pool made from
 * its template's root, and the release of that name removes the pool.
 */
#include "core/pools/AssetToPoolManager.h"

#include "content/loader/AssetLoaderHandle.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/qor/GameUtils.h"

namespace Halfday {

void AssetToPoolManager::Init() {
  MonoSingleton::Init();
  AssetLoaderHandle::OnGameObjectLoaded
      .Subscribe([](const std::string& name) {
        auto templ = AssetLoaderHandle::Get<Engine::Content::TemplateAsset>(name);
        // A missing template goes on as null, which CreateAssetToPool logs and refuses.
        ObjectPoolManager::Instance()->CreateAssetToPool(templ ? templ->Root() : nullptr, name, true);
      })
      .AddTo(_disposables);
  AssetLoaderHandle::OnAssetRelease
      .Subscribe([](const std::string& name) { ObjectPoolManager::Instance()->RemoveObjectPool(name); })
      .AddTo(_disposables);
}

// The subscriptions are not made again when it is enabled again.
void AssetToPoolManager::OnDisable() { Qor::GameUtils::RemoveIDisposable(_disposables); }

}  // namespace Halfday
