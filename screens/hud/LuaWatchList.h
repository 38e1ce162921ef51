#pragma once
// The Lua watches one component adds, tagged with an owner of its own, so they end with it
// (the dialogue system may be gone or replaced by then: only this owner's watches go). Each
// callback holds the component weakly and does nothing once it is destroyed.
#include "engine/dialogue/LuaValue.h"
#include "engine/kernel/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace Halfday {

class LuaWatchList {
 public:
  LuaWatchList() = default;
  LuaWatchList(const LuaWatchList&) = delete;
  LuaWatchList& operator=(const LuaWatchList&) = delete;
  ~LuaWatchList() { Clear(); }

  // Watches expression on the live dialogue system for owner; false (warned) without one.
  bool Add(const Engine::Component& owner, const std::string& expression,
           std::function<void(const Engine::LuaValue&)> onChange);
  // Ends every watch added here.
  void Clear();
  std::size_t Count() const { return _expressions.size(); }

 private:
  std::string _owner;
  std::vector<std::string> _expressions;
};

}  // namespace Halfday
