/*
 * Works on scene objects: empties a container, pushes a layer or tag down a hierarchy, and turns
 * stick-like input into a world direction. Layer and tag changes share one recursive walk that
 * starts below the given object, so each caller sets the object itself first.
 */
#include "core/qor/QorUtils.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/Object.h"

namespace Qor {
namespace Log = Engine::Log;
using Engine::GameObject;

namespace {
// object and every object below it that is active in the hierarchy (an inactive object hides
// its whole subtree).
template <typename F>
void ForActiveBelow(GameObject& object, const F& visit) {
  for (auto& child : object.Children()) {
    if (!child->ActiveInHierarchy()) continue;
    visit(*child);
    ForActiveBelow(*child, visit);
  }
}
}  // namespace

void QorUtils::ClearScrollviewContent(GameObject& transform) {
  auto children = transform.Children();  // destruction is deferred, but keep the walk stable
  for (auto& child : children) GameObject::Destroy(child);
}

void QorUtils::SetChildsLayer(GameObject& object, std::string_view layerName) {
  int layer = Engine::LayerFromName(layerName);
  // An inactive root still gets the layer; its descendants, inactive in the hierarchy through it,
  // keep theirs.
  object.SetLayer(layer);
  ForActiveBelow(object, [layer](GameObject& o) { o.SetLayer(layer); });
}

void QorUtils::SetChildsLayer(const std::vector<Engine::Ref<GameObject>>& objects, std::string_view layerName) {
  Log::Info("SetLayer " + std::string(layerName));
  for (auto& o : objects)
    if (Engine::Alive(o)) SetChildsLayer(*o, layerName);
}

void QorUtils::SetAllTag(const std::vector<Engine::Ref<GameObject>>& objects, std::string_view tag) {
  for (auto& o : objects) {
    // Unlike the layer version, an inactive object is skipped here together with its root.
    if (!Engine::Alive(o) || !o->ActiveInHierarchy()) continue;
    o->SetTag(std::string(tag));
    ForActiveBelow(*o, [&](GameObject& child) { child.SetTag(std::string(tag)); });
  }
}

Engine::Vector3 QorUtils::Get1PersonDirection(const GameObject& transform, Engine::Vector3 input) {
  Engine::Quaternion r = transform.Rotation();
  // input.y drives the local z axis and input.z is ignored: unrotated, (1, 2, 0) gives (1, 0, 2).
  return r.Rotate({1, 0, 0}) * input.x + r.Rotate({0, 0, 1}) * input.y;
}

Engine::Vector3 QorUtils::Get3PersonDirection(const GameObject& camera, Engine::Vector3 input) {
  Engine::Quaternion r = camera.Rotation();
  // Here input.z drives the local z axis and input.y is ignored. Nothing is flattened or
  // normalised, so a pitched camera yields a vertical part.
  return r.Rotate({0, 0, 1}) * input.z + r.Rotate({1, 0, 0}) * input.x;
}

}  // namespace Qor
