/*
 * Groups a component's Lua watches under one owner tag. Add remembers an expression only when the
 * watch was accepted, and Clear removes each remembered expression with the same tag.
 */
#include "screens/hud/LuaWatchList.h"

#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Log.h"

namespace Halfday {

bool LuaWatchList::Add(const Engine::Component& owner, const std::string& expression,
                       std::function<void(const Engine::LuaValue&)> onChange) {
  auto* system = Engine::DialogueManager::Instance();
  if (!system) {
    Engine::Log::Warning("{}: no dialogue system to watch {}", owner.Owner().Name(), expression);
    return false;
  }
  // Built once, from the first owner: type name "X" and instance id 42 give "X#42". Later calls
  // reuse it, since Clear removes by this one tag.
  if (_owner.empty()) _owner = std::string(owner.TypeName()) + "#" + std::to_string(owner.InstanceId());
  std::weak_ptr<const Engine::Component> weak = owner.shared_from_this();
  Engine::WatchId id = system->Watchers().Add(
      expression,
      [weak, onChange = std::move(onChange)](const Engine::LuaValue& value) {
        auto alive = weak.lock();
        if (alive && !alive->IsDestroyed()) onChange(value);
      },
      _owner);
  if (id == 0) return false;
  _expressions.push_back(expression);
  return true;
}

void LuaWatchList::Clear() {
  if (_expressions.empty()) return;
  if (auto* system = Engine::DialogueManager::Instance())
    for (const auto& expression : _expressions) system->Watchers().Remove(expression, _owner);
  // Forgotten even when no dialogue system is left, so the destructor's Clear after an earlier one
  // does nothing.
  _expressions.clear();
}

}  // namespace Halfday
