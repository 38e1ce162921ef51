/*
 * Keeps the first accessor to wake in a static reference and moves its object to the keep-alive
 * scene. That move is why its own scene's roots are the kept objects; without a scene the list is
 * empty.
 */
#include "core/utils/DontdestroyOnLoadAccessor.h"

#include "engine/kernel/Runtime.h"

namespace Halfday {

void DontdestroyOnLoadAccessor::Wake() {
  if (Engine::Alive(_instance)) {
    Engine::GameObject::Destroy(OwnerRef());
    return;
  }
  Owner().SetName("DontdestroyOnLoadAccessor");
  _instance = std::static_pointer_cast<DontdestroyOnLoadAccessor>(shared_from_this());
  Engine::Runtime::Current().Scenes().KeepAlive(OwnerRef());
}

std::vector<Engine::Ref<Engine::GameObject>> DontdestroyOnLoadAccessor::GetAllRootsOfDontDestroyOnLoad() const {
  Engine::Scene* scene = Owner().GetScene();
  return scene ? scene->RootObjects() : std::vector<Engine::Ref<Engine::GameObject>>{};
}

}  // namespace Halfday
