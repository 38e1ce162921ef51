/*
 * Runs the life of objects and their components: creation, attachment, activation, moves in the
 * tree and destruction. Attaching, SetActive and SetParent consult ActiveInHierarchy and lead to
 * ComponentCallbacks, which keeps _on in step with the Runtime's enabled components and calls user
 * code behind Guard. Destroy only queues the work, while DestroyImmediate does it on the spot.
 * Parents own their children through shared references, but _parent is a plain pointer that must
 * be cleared by hand. Callbacks can change the tree while it is walked, so the walks use copies
 * and recheck state.
 */
#include "engine/kernel/Object.h"

#include "engine/kernel/ComponentCallbacks.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace Engine {

// Ids start at 1, so 0 is never handed out; the atomic counter keeps them unique across threads.
std::uint64_t NextInstanceId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// ---- Component ----

std::string_view Component::TypeName() const {
  // Unregistered types: the demangled C++ name, computed once per type.
  static thread_local std::unordered_map<std::type_index, std::string> names;
  const std::type_info& type = typeid(*this);
  auto it = names.find(type);
  if (it != names.end()) return it->second;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // The text is copied into the map before the buffer is freed. Map entries don't move when the
  // map grows, so the returned view stays valid for the life of the thread.
  auto& name = names[type] = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}

void Component::SetEnabled(bool enabled) {
  if (_destroyed) {
    Log::Error("SetEnabled on a destroyed {}", TypeName());
    return;
  }
  if (_enabled == enabled) return;
  _enabled = enabled;
  // Not attached yet: the flag is only recorded, and AttachComponent's Activate reads it later.
  if (!_gameObject) return;
  if (enabled) {
    // Under an inactive object nothing runs now; PropagateActivation calls Activate once the
    // object becomes active.
    if (_gameObject->ActiveInHierarchy()) ComponentCallbacks::Activate(*this);
  } else if (_on) {
    ComponentCallbacks::Deactivate(*this);
  }
}

// On a destroyed component the listener runs at once. The 0 returned then matches no listener,
// since ids start at 1, so passing it to RemoveDestroyListener does nothing.
int Component::AddDestroyListener(std::function<void()> listener) {
  if (_destroyed) {
    listener();
    return 0;
  }
  return _destroyListeners.Add(std::move(listener));
}

void Component::RemoveDestroyListener(int id) { _destroyListeners.Remove(id); }

RoutineHandle Component::StartRoutine(Routine routine) {
  if (_destroyed || !_gameObject || !_gameObject->ActiveInHierarchy()) {
    Log::Error("Routine couldn't be started because the object '{}' is inactive or destroyed",
               _gameObject ? _gameObject->Name() : std::string("?"));
    return {};
  }
  auto state = Runtime::Current().Routines().Start(std::move(routine));
  // Finished routines are dropped at each start, so the list doesn't grow with every routine ever
  // run.
  std::erase_if(_routines, [](auto& s) { return !s->IsRunning(); });
  if (state->IsRunning()) _routines.push_back(state);
  return RoutineHandle(state);
}

void Component::StopRoutine(const RoutineHandle& handle) {
  if (!handle.IsValid()) return;
  Runtime::Current().Routines().Stop(handle.State());
  std::erase(_routines, handle.State());
}

void Component::StopAllRoutines() {
  // The list is emptied before anything is stopped, so a change to _routines during a Stop can't
  // upset this loop.
  auto routines = std::move(_routines);
  _routines.clear();
  for (auto& r : routines) Runtime::Current().Routines().Stop(r);
}

// ---- Callbacks ----

template <typename F>
void ComponentCallbacks::Guard(Component& c, const char* callback, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("Exception in {}.{}: {}", c.TypeName(), callback, e.what());
  } catch (...) {
    Log::Error("Unknown exception in {}.{}", c.TypeName(), callback);
  }
}

// Wake runs once in a component's life, even if the component is disabled; OnEnable runs each time
// it goes from off to on.
void ComponentCallbacks::Activate(Component& c) {
  if (c._destroyed) return;
  if (!c._awake) {
    c._awake = true;
    Guard(c, "Wake", [&] { c.Wake(); });
  }
  // Checked after Wake, which may have disabled or destroyed the component or deactivated its
  // object.
  if (c._enabled && !c._on && !c._destroyed && c._gameObject->ActiveInHierarchy()) {
    // Set before OnEnable, so a nested Activate does nothing and a SetEnabled(false) from inside
    // OnEnable finds it on and turns it off properly.
    c._on = true;
    GameObject::HierarchyChanged();
    Runtime::Current().RegisterEnabled(c);
    Guard(c, "OnEnable", [&] { c.OnEnable(); });
  }
}

void ComponentCallbacks::Deactivate(Component& c) {
  if (!c._on) return;
  // Cleared before OnDisable, so a nested call returns at once and OnDisable runs once per enable.
  c._on = false;
  GameObject::HierarchyChanged();
  Runtime::Current().UnregisterEnabled(c);
  Guard(c, "OnDisable", [&] { c.OnDisable(); });
}

void ComponentCallbacks::Destroy(Component& c) {
  if (c._destroyed) return;
  Deactivate(c);
  c.StopAllRoutines();
  // A component that never woke gets no OnDestroy. _destroyed is still false here, so a destroy
  // listener added from OnDestroy is stored and runs below with the others.
  if (c._awake) Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
  c._destroyed = true;
  GameObject::HierarchyChanged();
  if (c._on) Deactivate(c);  // enabled again from its own OnDestroy
  // Logged with the component's type, as its callbacks are.
  c._destroyListeners.ForEach([&](std::function<void()>& listener) { Guard(c, "destroy listener", listener); });
  c._destroyListeners.Clear();
}

void ComponentCallbacks::FirstFrame(Component& c) {
  // Already true while the callback runs, and it stays true if the callback throws.
  c._started = true;
  Guard(c, "FirstFrame", [&] { c.FirstFrame(); });
}
void ComponentCallbacks::Update(Component& c) {
  Guard(c, "Update", [&] { c.Update(); });
}
void ComponentCallbacks::LateUpdate(Component& c) {
  Guard(c, "LateUpdate", [&] { c.LateUpdate(); });
}
void ComponentCallbacks::ApplicationQuit(Component& c) {
  Guard(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); });
}

// ---- GameObject ----

GameObject::GameObject(Private, std::string name) : _name(std::move(name)), _instanceId(NextInstanceId()) {}

// A child goes last in its parent's list and shares the parent's scene. Without a live parent the
// object becomes a root of the active scene, or of the keep-alive scene when none is active.
Ref<GameObject> GameObject::Create(std::string name, const Ref<GameObject>& parent) {
  auto object = std::make_shared<GameObject>(Private{}, std::move(name));
  if (parent && !parent->_destroyed) {
    object->_parent = parent.get();
    object->_scene = parent->_scene;
    parent->_children.push_back(object);
    HierarchyChanged();
    return object;
  }
  if (parent) Log::Error("Create '{}': the parent is destroyed; made a root instead", object->_name);
  SceneManager& scenes = Runtime::Current().Scenes();
  Scene* scene = scenes.ActiveScene().Get();
  if (!scene) scene = &scenes.KeepAliveScene();
  object->_scene = scene;
  scene->_roots.push_back(object);
  return object;
}

// With no scene the object counts as inactive, so components attached to it don't wake until it
// gets one, for instance through SetParent.
Ref<GameObject> GameObject::CreateDetached(std::string name) {
  return std::make_shared<GameObject>(Private{}, std::move(name));
}

bool GameObject::CheckAlive(std::string_view operation) const {
  if (!_destroyed) return true;
  Log::Error("{} on the destroyed object '{}'", operation, _name);
  return false;
}

void GameObject::SetLayer(int layer) {
  // An out-of-range layer is refused, not clamped, and the old one stays.
  if (layer < 0 || layer > 31) {
    Log::Error("Layer {} is out of range for '{}'", layer, _name);
    return;
  }
  _layer = layer;
}

bool GameObject::ActiveInHierarchy() const {
  if (_destroyed || !_scene) return false;
  for (const GameObject* o = this; o; o = o->_parent)
    if (!o->_activeSelf) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (!CheckAlive("SetActive")) return;
  if (_activeSelf == active) return;
  bool was = ActiveInHierarchy();
  _activeSelf = active;
  HierarchyChanged();
  bool now = ActiveInHierarchy();
  // Under an inactive parent both values are false, so flipping the object's own flag runs no
  // callbacks.
  if (was != now) PropagateActivation(now);
}

// Works on copies because callbacks may add or remove components and children. A component added
// meanwhile isn't missed, since AttachComponent activates it itself.
void GameObject::PropagateActivation(bool nowActive) {
  auto self = shared_from_this();  // callbacks may drop the last outside reference
  auto components = _components;
  auto children = _children;
  if (nowActive) {
    for (auto& c : components) {
      // An earlier callback may have switched the object off again; the rest must then stay off.
      if (!ActiveInHierarchy()) return;
      if (c->_gameObject.get() == this) ComponentCallbacks::Activate(*c);
    }
    for (auto& child : children)
      if (child->_parent == this && child->ActiveInHierarchy()) child->PropagateActivation(true);
  } else {
    for (auto& c : components) {
      // Routines stop when the object goes inactive; disabling just the component through
      // SetEnabled leaves them running.
      c->StopAllRoutines();
      ComponentCallbacks::Deactivate(*c);
    }
    // A child whose own flag is off was already inactive, so its subtree has nothing to turn off.
    for (auto& child : children)
      if (child->_parent == this && child->_activeSelf) child->PropagateActivation(false);
  }
}

GameObject& GameObject::Root() {
  GameObject* o = this;
  while (o->_parent) o = o->_parent;
  return *o;
}

int GameObject::SiblingIndex() const {
  const auto& list = _parent ? _parent->_children : (_scene ? _scene->_roots : std::vector<Ref<GameObject>>{});
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  // An object found in no list also answers 0, the same as a first sibling.
  return 0;
}

void GameObject::SetSiblingIndex(int index) {
  if (!CheckAlive("SetSiblingIndex")) return;
  auto& list = _parent ? _parent->_children : _scene->_roots;
  auto it = std::find_if(list.begin(), list.end(), [this](auto& o) { return o.get() == this; });
  if (it == list.end()) return;
  auto self = *it;
  list.erase(it);
  // Clamped after the removal, so the end is a valid place: with 4 siblings, 3 remain, and index
  // 10 becomes 3, the last position.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, self);
  HierarchyChanged();
}

void GameObject::SetSceneRecursive(Scene* scene) {
  _scene = scene;
  for (auto& child : _children) child->SetSceneRecursive(scene);
}

// Leaves _scene as it was for the caller to set. The list may hold the last reference, so callers
// keep their own while this runs.
void GameObject::DetachFromParentOrScene() {
  auto matches = [this](const Ref<GameObject>& o) { return o.get() == this; };
  if (_parent) std::erase_if(_parent->_children, matches);
  else if (_scene) std::erase_if(_scene->_roots, matches);
  _parent = nullptr;
  HierarchyChanged();
}

void GameObject::SetParent(const Ref<GameObject>& parent, bool worldPositionStays) {
  if (!CheckAlive("SetParent")) return;
  if (parent && parent->_destroyed) {
    Log::Error("SetParent of '{}': the new parent is destroyed", _name);
    return;
  }
  // The walk starts at the new parent itself, so it also refuses making an object its own parent.
  // A cycle would make every walk up the tree endless.
  for (GameObject* p = parent.get(); p; p = p->_parent)
    if (p == this) {
      Log::Error("SetParent of '{}': the new parent is inside it", _name);
      return;
    }
  if (parent.get() == _parent) return;
  auto self = shared_from_this();
  // Read before detaching, because the world values are computed through the old parent chain.
  Vector3 worldPosition = Position();
  Quaternion worldRotation = Rotation();
  Vector3 worldScale = LossyScale();
  bool was = ActiveInHierarchy();
  // With no new parent the object becomes a root of the scene it is already in.
  Scene* scene = parent ? parent->_scene : _scene;
  DetachFromParentOrScene();
  if (parent) {
    _parent = parent.get();
    parent->_children.push_back(self);
    HierarchyChanged();
  } else if (scene) {
    scene->_roots.push_back(self);
  }
  SetSceneRecursive(scene);
  if (worldPositionStays) {
    TransformChanged();
    Quaternion parentRotation = parent ? parent->Rotation() : Quaternion{};
    Vector3 parentScale = parent ? parent->LossyScale() : Vector3{1, 1, 1};
    // For a unit quaternion the conjugate is the inverse.
    Quaternion inverse{-parentRotation.x, -parentRotation.y, -parentRotation.z, parentRotation.w};
    _transform.LocalRotation = inverse * worldRotation;
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    // Undoes the parent's scale on each axis: world scale 6 under a parent of 2 gives local 3. A
    // parent axis of 0 can't be undone and gives 0.
    _transform.LocalScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                             safeDiv(worldScale.z, parentScale.z)};
    SetPosition(worldPosition);
  }
  bool now = ActiveInHierarchy();
  if (was != now) PropagateActivation(now);
}

// Writes through the reference can't be seen, so handing it out counts as a change, even if the
// caller only reads.
Transform& GameObject::LocalTransform() {
  TransformChanged();
  return _transform;
}

// Stamps the object and its ancestors with the new version, so a change deep in a tree shows at
// the root without a walk down.
void GameObject::TransformChanged() {
  ++_transformVersion;
  for (GameObject* o = this; o; o = o->_parent) o->_subtreeStamp = _transformVersion;
}

Vector3 GameObject::Position() const {
  if (!_parent) return _transform.LocalPosition;
  // Scale, then rotate, then move: local x 3 under an unrotated parent at x 10 with scale 2 lands
  // at 10 + 2 * 3 = 16.
  return _parent->Position() + _parent->Rotation().Rotate(Scale(_parent->LossyScale(), _transform.LocalPosition));
}

void GameObject::SetPosition(Vector3 world) {
  TransformChanged();
  if (!_parent) {
    _transform.LocalPosition = world;
    return;
  }
  Quaternion r = _parent->Rotation();
  Quaternion inverse{-r.x, -r.y, -r.z, r.w};
  // Position's steps in reverse order: world x 16 under that parent gives 16 - 10 = 6, and 6 / 2 =
  // 3 below.
  Vector3 local = inverse.Rotate(world - _parent->Position());
  Vector3 s = _parent->LossyScale();
  auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  _transform.LocalPosition = {safeDiv(local.x, s.x), safeDiv(local.y, s.y), safeDiv(local.z, s.z)};
}

Quaternion GameObject::Rotation() const {
  return _parent ? _parent->Rotation() * _transform.LocalRotation : _transform.LocalRotation;
}

// A product per axis that ignores rotation, so skew from a rotated child under an unevenly scaled
// parent isn't represented.
Vector3 GameObject::LossyScale() const {
  return _parent ? Scale(_parent->LossyScale(), _transform.LocalScale) : _transform.LocalScale;
}

bool GameObject::AttachComponent(const Ref<Component>& component) {
  if (!CheckAlive("AddComponent")) return false;
  if (!component || component->_gameObject) {
    Log::Error("AddComponent on '{}': the component is missing or already attached", _name);
    return false;
  }
  // Set before Activate, which reads the owner to decide whether the component may turn on.
  component->_gameObject = shared_from_this();
  _components.push_back(component);
  HierarchyChanged();
  if (ActiveInHierarchy()) ComponentCallbacks::Activate(*component);
  return true;
}

void GameObject::Destroy(const Ref<GameObject>& object) {
  if (!object || object->_destroyed || object->_destroyPending) return;
  object->_destroyPending = true;
  // The queued function holds a reference, so the object lives until its turn; the pending flag
  // keeps a second request out of the queue.
  Runtime::Current().QueueDestroy([object] { DestroyImmediate(object); });
}

void GameObject::Destroy(const Ref<Component>& component) {
  if (!component || component->_destroyed || component->_destroyPending) return;
  component->_destroyPending = true;
  Runtime::Current().QueueDestroy([component] {
    // Its object may have been destroyed first, taking the component with it.
    if (component->_destroyed) return;
    ComponentCallbacks::Destroy(*component);
    if (auto& owner = component->_gameObject) std::erase(owner->_components, component);
    HierarchyChanged();
  });
}

void GameObject::DestroyImmediate(const Ref<GameObject>& object) {
  if (!object || object->_destroyed) return;
  // Turns off the whole active subtree first, so OnDisable has run throughout before the first
  // OnDestroy.
  if (object->ActiveInHierarchy()) object->PropagateActivation(false);
  object->DestroyNow();
  object->DetachFromParentOrScene();
  object->_scene = nullptr;
}

void GameObject::DestroyNow() {
  auto self = shared_from_this();
  auto components = _components;
  for (auto& c : components) ComponentCallbacks::Destroy(*c);
  // Set after the object's own components are destroyed, so their OnDestroy still sees a live
  // object with its children; the children follow.
  _destroyed = true;
  auto children = _children;
  for (auto& child : children) {
    child->DestroyNow();
    child->_parent = nullptr;
    child->_scene = nullptr;
  }
  // Components keep their object alive; the object lets go of them to break the cycle.
  _components.clear();
  _children.clear();
  HierarchyChanged();
}

// ---- Layers ----

namespace {
// 8 and up are the game's own: "UICollider" is the editor track's drop area, "NPC" what the
// first-person prototype's ray looks for.
constexpr std::array<std::string_view, 32> kLayerNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "UICollider", "NPC"};
}

int LayerFromName(std::string_view name) {
  // The places past the listed names are empty views, which an empty name would otherwise match.
  // "NPC" gives 9.
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < kLayerNames.size(); ++i)
    if (kLayerNames[i] == name) return static_cast<int>(i);
  return -1;
}

std::string_view LayerName(int layer) {
  // Out of range gives the same empty result as an unnamed layer.
  if (layer < 0 || layer >= static_cast<int>(kLayerNames.size())) return "";
  return kLayerNames[static_cast<std::size_t>(layer)];
}

}  // namespace Engine
