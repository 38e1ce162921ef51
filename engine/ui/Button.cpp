#include "engine/ui/Button.h"

namespace Engine {

void Button::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
  _clicks.OnNext(Unit{});
}

void Button::OnPointerClick(PointerEventData& data) {
  if (data.pointerId < -1) return;  // left button and touches only
  Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

}  // namespace Engine
