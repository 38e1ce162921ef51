/*
 * Keeps an event's listeners in step with a list of bindings. SetBindings stores the list for
 * reading back and adds one listener per binding, keeping the ids for the next replacement.
 */
#include "debug/firstperson/Interactable.h"

#include "engine/kernel/Log.h"

namespace Halfday {

void InteractableObject::DescribeFields(Engine::FieldList<InteractableObject>& f) {
  f.AddProperty<std::vector<Engine::ClickBinding>>(
      "_oninteract", [](const InteractableObject& o) { return o._bindings; },
      [](InteractableObject& o, std::vector<Engine::ClickBinding> b) { o.SetBindings(std::move(b)); });
  f.AddOperation("Interact", &InteractableObject::Interact);
}

void InteractableObject::SetBindings(std::vector<Engine::ClickBinding> bindings) {
  // The previous listeners go first; otherwise setting bindings twice would run the old operations
  // too.
  for (int id : _bindingListeners) _oninteract.RemoveListener(id);
  _bindingListeners.clear();
  _bindings = std::move(bindings);
  for (const Engine::ClickBinding& binding : _bindings)
    _bindingListeners.push_back(_oninteract.AddListener(
        [target = binding.Target, invoke = binding.Invoke, operation = binding.Operation] {
          // The target is held weakly, so a binding neither keeps its component alive nor calls
          // one that is gone.
          auto component = target.lock();
          if (!component || component->IsDestroyed()) {
            Engine::Log::Error("An interaction bound to {} reached a destroyed component; ignored", operation);
            return;
          }
          if (invoke) invoke(*component);
        },
        binding.Operation, binding.Target));
}

}  // namespace Halfday
