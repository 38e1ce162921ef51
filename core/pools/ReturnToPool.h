#pragma once
// Carried by every pooled instance: gives it back to its pool, and destroys it when its pool
// is removed.
#include "core/pools/ObjectPool.h"
#include "engine/kernel/ComponentRegistry.h"

#include <memory>

namespace Halfday {

class ReturnToPool : public Engine::Component {
  HALFDAY_COMPONENT(ReturnToPool, "Halfday::ReturnToPool")

 public:
  Engine::Ref<Engine::GameObject> GameObject;
  std::shared_ptr<ObjectPool> Pool;

  void Setup(const Engine::Ref<Engine::GameObject>& go, const std::shared_ptr<ObjectPool>& pool);
  void Release();
  void Destroy();
};

}  // namespace Halfday
