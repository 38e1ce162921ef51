#pragma once
// Base of the managers that exist once for the whole run. Instance() returns the stored
// manager while it is alive; otherwise the first active T in the loaded scenes; otherwise a new
// object "(MonoSingleton) <type name>" kept across scene loads. A found, scene-placed manager
// is not kept by the lookup: it carries DontDestroyOnLoad when it must survive.
//
// The lock is per closed type and recursive, so Init may ask for its own Instance().
#include "core/singletons/SingletonLookup.h"
#include "core/utils/DontDestroyOnLoad.h"

#include <mutex>

namespace Halfday {

template <typename T>
class MonoSingleton : public Engine::Component {
 public:
  static Engine::Ref<T> Instance() {
    std::lock_guard lock(_lock);
    if (!Engine::Alive(_instance)) Detail::FindOrCreate<T>(_instance, "(MonoSingleton) ", true);
    return _instance;
  }

  // Destroys the manager's object (at the end of the frame).
  virtual void Dispose() { Engine::GameObject::Destroy(OwnerRef()); }

 protected:
  // The manager's set-up; runs once, when it wakes. Overrides call the base first.
  virtual void Init() {}

  // A second copy of a kept manager (its scene loaded again) removes itself instead.
  void Wake() override {
    if (DontDestroyOnLoad::LeaveIfKeptTwin(*this)) return;
    Init();
  }

 private:
  static inline Engine::Ref<T> _instance;
  static inline std::recursive_mutex _lock;
};

}  // namespace Halfday
