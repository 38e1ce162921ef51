/*
 * Supplies the rectangle that buttons are parented to, and filters null or destroyed buttons out
 * at each read, so the stored list may hold dead entries.
 */
#include "screens/dialogue/ResponseMenuPanel.h"

namespace Halfday {

Engine::Ref<Engine::RectTransform> ResponseMenuPanel::ButtonHolder() const {
  if (Engine::Alive(_buttonHolder)) return _buttonHolder;
  return GetComponent<Engine::RectTransform>();
}

std::vector<Engine::Ref<Engine::GameObject>> ResponseMenuPanel::ResponseButtons() const {
  std::vector<Engine::Ref<Engine::GameObject>> alive;
  for (const auto& button : _responseButtons)
    if (button && !button->IsDestroyed()) alive.push_back(button);
  return alive;
}

}  // namespace Halfday
