#pragma once
// Scene objects and components: names, activity, the parent/child hierarchy with transforms,
// components and their callbacks, tags, layers and instance ids.
//
// Callback rules (the frame loop documents the rest):
//  - Adding a component to an object active in the hierarchy runs Wake then OnEnable inside the
//    call. FirstFrame runs at the start of the next update stage in which it is awake and enabled.
//  - Activation walks depth-first, parent before children, components in order.
//  - Destroy is deferred to the end of the frame (OnDisable then OnDestroy run then).
//    DestroyImmediate exists for teardown and platform internals.
//  - Engine calls on a destroyed object log an error and do nothing.
#include "engine/kernel/ListenerList.h"
#include "engine/kernel/Math.h"
#include "engine/kernel/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
class Scene;
class RoutineState;
class Routine;
class RoutineHandle;

std::uint64_t NextInstanceId();

class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() : _instanceId(NextInstanceId()) {}
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // The registered type name; unregistered types give their C++ name.
  virtual std::string_view TypeName() const;

  // A component keeps its object, so this is valid even after destruction.
  GameObject& Owner() const { return *_gameObject; }
  Ref<GameObject> OwnerRef() const { return _gameObject; }

  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return _on; }
  bool IsAwake() const { return _awake; }
  bool IsDestroyed() const { return _destroyed; }
  std::uint64_t InstanceId() const { return _instanceId; }

  template <typename T>
  Ref<T> GetComponent() const;

  // Runs once when the component is destroyed (after OnDestroy); subscriptions bound to the
  // component's lifetime use it. Runs at once on an already destroyed component.
  int AddDestroyListener(std::function<void()> listener);
  void RemoveDestroyListener(int id);

  // Frame-stepped routines on this component; stopped when the object is deactivated or
  // destroyed, not when only this component is disabled.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

 protected:
  virtual void Wake() {}
  virtual void OnEnable() {}
  virtual void FirstFrame() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class ComponentCallbacks;

  Ref<GameObject> _gameObject;
  std::uint64_t _instanceId;
  bool _enabled = true;
  bool _awake = false;
  bool _on = false;  // OnEnable has run and OnDisable has not
  bool _started = false;
  bool _destroyed = false;
  bool _destroyPending = false;
  int _updateSlot = -1;
  std::vector<std::shared_ptr<RoutineState>> _routines;
  ListenerList<> _destroyListeners;
};

struct Transform {
  Vector3 LocalPosition;
  Quaternion LocalRotation;
  Vector3 LocalScale{1, 1, 1};
};

class GameObject : public std::enable_shared_from_this<GameObject> {
  struct Private {};

 public:
  // A new object in the active scene (or under parent); active, with no components.
  static Ref<GameObject> Create(std::string name, const Ref<GameObject>& parent = nullptr);
  // An object outside every scene, for templates: it never receives callbacks. Its owner tears
  // it down with DestroyImmediate (components and objects hold each other until then).
  static Ref<GameObject> CreateDetached(std::string name);

  GameObject(Private, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  std::uint64_t InstanceId() const { return _instanceId; }
  const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return _tag == tag; }
  int Layer() const { return _layer; }
  void SetLayer(int layer);

  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);
  bool IsDestroyed() const { return _destroyed; }

  Scene* GetScene() const { return _scene; }
  GameObject* Parent() const { return _parent; }
  Ref<GameObject> ParentRef() const { return _parent ? _parent->shared_from_this() : nullptr; }
  GameObject& Root();
  const std::vector<Ref<GameObject>>& Children() const { return _children; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  // Moves this object under parent (nullptr: a root of its scene), keeping its world transform
  // when asked; the object takes the parent's scene.
  void SetParent(const Ref<GameObject>& parent, bool worldPositionStays = true);

  // Taking the transform to write counts as a change of it (TransformVersion, SubtreeStamp).
  Transform& LocalTransform();
  const Transform& LocalTransform() const { return _transform; }
  Vector3 Position() const;
  void SetPosition(Vector3 world);
  Quaternion Rotation() const;
  Vector3 LossyScale() const;

  template <typename T, typename... Args>
  Ref<T> AddComponent(Args&&... args) {
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    if (!AttachComponent(component)) return nullptr;
    return component;
  }
  // Adds a component built elsewhere (the registry's factories); false on a destroyed object.
  bool AttachComponent(const Ref<Component>& component);

  template <typename T>
  Ref<T> GetComponent() const {
    for (auto& c : _components)
      if (auto t = std::dynamic_pointer_cast<T>(c); t && !c->_destroyed) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<Ref<T>> GetComponents() const {
    std::vector<Ref<T>> out;
    for (auto& c : _components)
      if (auto t = std::dynamic_pointer_cast<T>(c); t && !c->_destroyed) out.push_back(t);
    return out;
  }
  template <typename T>
  Ref<T> GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->_parent)
      if (auto t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <typename T>
  Ref<T> GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto t = GetComponent<T>()) return t;
    for (auto& child : _children)
      if (auto t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  const std::vector<Ref<Component>>& Components() const { return _components; }

  // Deferred to the end of the frame.
  static void Destroy(const Ref<GameObject>& object);
  static void Destroy(const Ref<Component>& component);
  // At once; for teardown and the platform's own use.
  static void DestroyImmediate(const Ref<GameObject>& object);

  // Counts of changes over every object: transforms, and the hierarchy (children added, removed
  // or reordered, activity, components attached, switched on or off, destroyed). Walks that
  // keep what they read of a tree compare these instead of every object.
  static std::uint64_t TransformVersion() { return _transformVersion; }
  static std::uint64_t HierarchyVersion() { return _hierarchyVersion; }
  // The TransformVersion of the last transform change of this object or any below it: a walk
  // that kept a subtree as of version v finds it unmoved inside while this is at most v.
  std::uint64_t SubtreeStamp() const { return _subtreeStamp; }

 private:
  friend class Scene;
  friend class SceneManager;
  friend class Component;
  friend class ComponentCallbacks;
  friend class Runtime;

  bool CheckAlive(std::string_view operation) const;
  void SetSceneRecursive(Scene* scene);
  void DetachFromParentOrScene();
  // Runs wake/enable (or disable) for this subtree after its activity in the hierarchy changed.
  void PropagateActivation(bool nowActive);
  void DestroyNow();
  static void HierarchyChanged() { ++_hierarchyVersion; }
  void TransformChanged();

  static inline std::uint64_t _transformVersion = 0;
  static inline std::uint64_t _hierarchyVersion = 0;
  std::string _name;
  std::uint64_t _instanceId;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  bool _destroyed = false;
  bool _destroyPending = false;
  Scene* _scene = nullptr;
  GameObject* _parent = nullptr;
  std::vector<Ref<GameObject>> _children;
  std::vector<Ref<Component>> _components;
  Transform _transform;
  std::uint64_t _subtreeStamp = 0;
};

template <typename T>
Ref<T> Component::GetComponent() const {
  return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}

// Layer names; "Default" is 0 and "UI" 5.
int LayerFromName(std::string_view name);
std::string_view LayerName(int layer);

}  // namespace Engine
