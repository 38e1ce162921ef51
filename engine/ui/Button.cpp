/*
 * Turns pointer clicks and submits into one press, which runs the onClick listeners and then the
 * click stream. Scene bindings become ordinary onClick listeners whose ids are kept, so a later
 * set can replace them.
 */
#include "engine/ui/Button.h"

#include "engine/kernel/Log.h"

namespace Engine {

void Button::SetClickBindings(std::vector<ClickBinding> bindings) {
  // Removes just the listeners made from bindings; those added to onClick elsewhere stay.
  for (int id : _bindingListeners) onClick.RemoveListener(id);
  _bindingListeners.clear();
  _bindings = std::move(bindings);
  for (const ClickBinding& binding : _bindings)
    _bindingListeners.push_back(onClick.AddListener(
        [target = binding.Target, invoke = binding.Invoke, operation = binding.Operation] {
          auto component = target.lock();
          if (!component || component->IsDestroyed()) {
            Log::Error("A click bound to {} reached a destroyed component; ignored", operation);
            return;
          }
          if (invoke) invoke(*component);
        },
        binding.Operation, binding.Target));
}

void Button::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
  _clicks.OnNext(Unit{});
}

void Button::OnPointerClick(PointerEventData& data) {
  // An id of -2 is dropped, while -1 and 0 go on to Press.
  if (data.pointerId < -1) return;  // left button and touches only
  Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

}  // namespace Engine
