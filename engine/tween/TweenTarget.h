#pragma once
// What a tween animates, for killing by target and for ending when the target goes away. The
// target is held weakly; an engine object or component also counts as gone once destroyed.
// Identity is the object's address, so a component matches whatever reference type names it.
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

namespace Engine {

class TweenTarget {
 public:
  TweenTarget() = default;  // no target: never killed by target, never ends on its own
  template <typename T>
  TweenTarget(const std::shared_ptr<T>& target) : _id(Identity(target.get())) {  // NOLINT: implicit on purpose
    if (!target) return;
    std::weak_ptr<T> weak = target;
    _alive = [weak] {
      auto t = weak.lock();
      if (!t) return false;
      if constexpr (requires(const T& x) { x.IsDestroyed(); }) return !t->IsDestroyed();
      return true;
    };
  }

  bool IsSet() const { return _id != nullptr; }
  bool IsAlive() const { return !_alive || _alive(); }
  const void* Id() const { return _id; }
  bool SameAs(const TweenTarget& other) const { return _id && _id == other._id; }

 private:
  template <typename T>
  static const void* Identity(T* p) {
    if constexpr (std::is_polymorphic_v<T>) return p ? dynamic_cast<const void*>(p) : nullptr;
    return static_cast<const void*>(p);
  }
  const void* _id = nullptr;
  std::function<bool()> _alive;
};

}  // namespace Engine
