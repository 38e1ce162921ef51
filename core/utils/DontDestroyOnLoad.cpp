#include "core/utils/DontDestroyOnLoad.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <typeinfo>

namespace Halfday {

namespace {
bool HoldsLive(const Engine::GameObject& object, const std::type_info& type, const Engine::Component& except) {
  for (const auto& c : object.Components())
    if (c.get() != &except && !c->IsDestroyed() && typeid(*c) == type) return true;
  for (const auto& child : object.Children())
    if (!child->IsDestroyed() && HoldsLive(*child, type, except)) return true;
  return false;
}
}  // namespace

bool DontDestroyOnLoad::LeaveIfKeptTwin(Engine::Component& manager) {
  Engine::GameObject& object = manager.Owner();
  if (!object.GetComponent<DontDestroyOnLoad>()) return false;
  Engine::Scene& kept = Engine::Runtime::Current().Scenes().KeepAliveScene();
  if (object.GetScene() == &kept) return false;
  bool twin = false;
  for (const auto& root : kept.RootObjects())
    if (!root->IsDestroyed() && HoldsLive(*root, typeid(manager), manager)) twin = true;
  if (!twin) return false;
  Engine::Log::Info("'{}' ({}) is already kept; the copy from scene '{}' is removed", object.Name(),
                    manager.TypeName(), object.GetScene() ? object.GetScene()->Name() : std::string());
  object.SetActive(false);
  Engine::GameObject::Destroy(manager.OwnerRef());
  return true;
}

void DontDestroyOnLoad::FirstFrame() { Engine::Runtime::Current().Scenes().KeepAlive(OwnerRef()); }

}  // namespace Halfday
