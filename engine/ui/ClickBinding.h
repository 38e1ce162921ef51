#pragma once
// A button's click bound in scene data to an operation of a component:
//   "onClick": [{"target": {"ref": "popup"}, "operation": "Dispose"},
//               {"target": {"ref": "popup"}, "component": "Game.Popup", "operation": "Dispose"}]
// The operation is one the target's type registered beside its fields (FieldList::AddOperation).
// "component" names the type on the target object; without it, the one component there whose
// type has the operation. An unknown target, type or operation, or an ambiguous one, refuses
// the file. Each binding becomes a click listener tagged with its operation and its target,
// so the target can tell the bindings aimed at it (a popup sees its close button dispose it).
#include "engine/kernel/ComponentRegistry.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {

struct ClickBinding {
  std::weak_ptr<Component> Target;
  std::string Operation;
  std::function<void(Component&)> Invoke;
};

namespace Detail {
void ReadClickBinding(const Json::Cursor& c, ClickBinding& out, const ObjectResolver& refs);
}

template <>
struct FieldCodec<ClickBinding> {
  static void Read(const Json::Cursor& c, ClickBinding& out, const ObjectResolver& refs) {
    Detail::ReadClickBinding(c, out, refs);
  }
  // A target inside the cloned hierarchy becomes its clone.
  static void Copy(const ClickBinding& from, ClickBinding& to, const CloneMap& map) {
    to = from;
    if (auto target = from.Target.lock())
      if (auto it = map.Components.find(target.get()); it != map.Components.end()) to.Target = it->second;
  }
};

}  // namespace Engine
