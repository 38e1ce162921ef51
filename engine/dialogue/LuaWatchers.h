#pragma once
// Lua watchers: an expression ("Variable['SaveSlot']", "Item['Brain'].Amount") evaluated on
// every update with a callback when its value changes.
//  - The value at registration is the one seen first; registration calls nothing back.
//  - Update evaluates the watchers in registration order, each against the store as it is at
//    its turn, and calls back when the value differs (Lua raw equality) from the one seen.
//  - Callbacks may write the store and add or remove watchers: a watcher removed earlier in
//    the pass is not called; one added during the pass is first evaluated on the next update.
//  - A run-time error reads as nil and is logged once per watcher.
// Owners are tags: "remove the watcher this handler added" is Remove(expression, owner).
#include "engine/dialogue/LuaStore.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

using WatchId = int;

class LuaWatchers {
 public:
  using Callback = std::function<void(const LuaValue& newValue)>;

  explicit LuaWatchers(LuaStore& store) : _store(store) {}
  ~LuaWatchers();
  LuaWatchers(const LuaWatchers&) = delete;
  LuaWatchers& operator=(const LuaWatchers&) = delete;

  // 0 (logged) when the expression does not compile.
  WatchId Add(std::string_view expression, Callback callback, std::string_view owner = {});
  bool Remove(WatchId id);
  // Removes every watcher of this expression and owner; returns how many.
  int Remove(std::string_view expression, std::string_view owner);
  void RemoveAll();
  std::size_t Count() const;

  void Update();

 private:
  struct Watcher {
    WatchId Id = 0;
    std::string Expression;
    std::string Owner;
    int Handle = 0;
    LuaValue Seen;
    Callback OnChange;
    bool Removed = false;
    bool ErrorLogged = false;
  };
  LuaValue Read(Watcher& watcher);
  void Drop(Watcher& watcher);
  void Compact();

  LuaStore& _store;
  std::vector<std::shared_ptr<Watcher>> _watchers;
  WatchId _nextId = 1;
  int _updating = 0;
};

}  // namespace Engine
