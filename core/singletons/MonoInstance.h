#pragma once
// Base of the managers that exist once per loaded scene set. Instance() returns the stored
// manager while one is set (a plain reference test: destruction clears it instead); otherwise
// the first active T in the loaded scenes; otherwise a new object "(MonoInstance) <type name>"
// in the active scene, which goes with that scene.
//
// The lock is per closed type and recursive, so Init may ask for its own Instance().
#include "core/singletons/SingletonLookup.h"

#include <mutex>

namespace Halfday {

template <typename T>
class MonoInstance : public Engine::Component {
 public:
  static Engine::Ref<T> Instance() {
    std::lock_guard lock(_lock);
    if (!_instance) Detail::FindOrCreate<T>(_instance, "(MonoInstance) ", false);
    return _instance;
  }

  // Whether a manager is stored; never searches or creates.
  static bool HasInstance() {
    std::lock_guard lock(_lock);
    return _instance != nullptr;
  }

  // Destroys the manager's object (at the end of the frame).
  virtual void Dispose() { Engine::GameObject::Destroy(OwnerRef()); }

 protected:
  // The manager's set-up; runs once, when it wakes. Overrides call the base first.
  virtual void Init() {}
  void Wake() override { Init(); }
  // Any copy's destruction clears the stored manager, also when the stored one lives on; the
  // next Instance() searches again. Overrides call the base.
  void OnDestroy() override {
    std::lock_guard lock(_lock);
    _instance = nullptr;
  }

 private:
  static inline Engine::Ref<T> _instance;
  static inline std::recursive_mutex _lock;
};

}  // namespace Halfday
