#pragma once
// A stack of idle instances with make, take, return and destroy hooks. Taking pops an idle
// instance (skipping any destroyed behind the pool's back) or makes one; returning pushes it
// while fewer than the maximum are idle. With the collection check on, returning an instance
// that is already idle is refused with an error.
#include "engine/kernel/Log.h"
#include "engine/kernel/Object.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace Halfday {

class ObjectPool {
 public:
  using Item = Engine::Ref<Engine::GameObject>;
  struct Hooks {
    std::function<Item()> make;
    std::function<void(const Item&)> take, give, destroy;
  };

  ObjectPool(Hooks hooks, bool collectionCheck, int initialCapacity, int maxSize)
      : _hooks(std::move(hooks)), _collectionCheck(collectionCheck), _maxSize(maxSize) {
    _idle.reserve(static_cast<std::size_t>(std::max(0, initialCapacity)));
  }

  // None when the make hook gives none.
  Item Get() {
    Item item;
    while (!_idle.empty() && !item) {
      item = _idle.back();
      _idle.pop_back();
      if (!Engine::Alive(item)) item = nullptr;
    }
    if (!item) item = _hooks.make();
    if (item) _hooks.take(item);
    return item;
  }

  void Release(const Item& item) {
    if (_collectionCheck && std::find(_idle.begin(), _idle.end(), item) != _idle.end()) {
      Engine::Log::Error("Trying to release an object that has already been released to the pool.");
      return;
    }
    _hooks.give(item);
    if (static_cast<int>(_idle.size()) < _maxSize) _idle.push_back(item);
    else _hooks.destroy(item);
  }

  void Clear() {
    auto idle = std::move(_idle);
    _idle.clear();
    for (auto& item : idle)
      if (Engine::Alive(item)) _hooks.destroy(item);
  }

  int CountInactive() const { return static_cast<int>(_idle.size()); }

 private:
  Hooks _hooks;
  bool _collectionCheck;
  int _maxSize;
  std::vector<Item> _idle;
};

}  // namespace Halfday
