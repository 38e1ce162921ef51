#include "core/utils/DontDestroyOnLoad.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>
#include <typeinfo>

namespace Halfday {

namespace {
// A live component of type on an object that carries the marker itself: a scene-placed copy
// that was kept. Copies made by a singleton lookup carry no marker and do not count, so a
// placed manager with its scene-set references is never dropped in favour of one.
bool HoldsKeptCopy(const Engine::GameObject& object, const std::type_info& type, const Engine::Component& except) {
  if (object.GetComponent<DontDestroyOnLoad>())
    for (const auto& c : object.Components())
      if (c.get() != &except && !c->IsDestroyed() && typeid(*c) == type) return true;
  for (const auto& child : object.Children())
    if (!child->IsDestroyed() && HoldsKeptCopy(*child, type, except)) return true;
  return false;
}
}  // namespace

bool DontDestroyOnLoad::LeaveIfKeptTwin(Engine::Component& manager) {
  Engine::GameObject& object = manager.Owner();
  if (!object.GetComponent<DontDestroyOnLoad>()) return false;
  Engine::Scene& kept = Engine::Runtime::Current().Scenes().KeepAliveScene();
  if (object.GetScene() == &kept) return false;
  const auto& roots = kept.RootObjects();
  if (std::none_of(roots.begin(), roots.end(), [&](const auto& root) {
        return !root->IsDestroyed() && HoldsKeptCopy(*root, typeid(manager), manager);
      }))
    return false;
  Engine::Log::Info("'{}' ({}) is already kept; the copy from scene '{}' is removed", object.Name(),
                    manager.TypeName(), object.GetScene() ? object.GetScene()->Name() : std::string());
  object.SetActive(false);
  Engine::GameObject::Destroy(manager.OwnerRef());
  return true;
}

void DontDestroyOnLoad::FirstFrame() { Engine::Runtime::Current().Scenes().KeepAlive(OwnerRef()); }

}  // namespace Halfday
