/*
 * Links an instance to its pool: Release hands it back, and a removal notice for that pool
 * destroys it.
 */
#include "core/pools/ReturnToPool.h"

#include "core/pools/ObjectPoolManager.h"

namespace Halfday {

void ReturnToPool::Setup(const Engine::Ref<Engine::GameObject>& go, const std::shared_ptr<ObjectPool>& pool) {
  GameObject = go;
  Pool = pool;
  // Weak, so that the shared stream's handler keeps neither alive; comparing pool pointers limits
  // the notice to this pool's instances.
  std::weak_ptr<ObjectPool> weakPool = pool;
  std::weak_ptr<Engine::GameObject> weakObject = go;
  ObjectPoolManager::OnPoolRemove
      .Subscribe([weakPool, weakObject](const std::shared_ptr<ObjectPool>& removed) {
        auto mine = weakPool.lock();
        if (mine && mine == removed)
          if (auto object = weakObject.lock()) Engine::GameObject::Destroy(object);
      })
      .AddTo(*this);
}

void ReturnToPool::Release() {
  if (Pool && GameObject) Pool->Release(GameObject);
}

void ReturnToPool::Destroy() { Engine::GameObject::Destroy(GameObject); }

}  // namespace Halfday
