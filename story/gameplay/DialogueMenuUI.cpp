/*
 * Mirrors the dialogue system's menu state onto the panel each frame, and looks up the dialogue UI
 * and its first panel for callers.
 */
#include "story/gameplay/DialogueMenuUI.h"

#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>

namespace Halfday {

using Engine::Alive;

void DialogueMenuPanel::Update() {
  auto* ds = Engine::DialogueManager::Instance();
  // Without a dialogue system the menu counts as closed, so the buttons are hidden.
  const bool open = ds && ds->Conversations().IsMenuOpen();
  if (Alive(_responseButtons) && _responseButtons->ActiveSelf() != open) _responseButtons->SetActive(open);
  if (!Alive(_timerSlider) || !_timerSlider->Owner().ActiveSelf()) return;
  const double timeout = open ? ds->Conversations().ResponseTimeout() : 0;
  const double left = open ? ds->Conversations().RemainingResponseTime() : 0;
  _timerSlider->SetMinValue(0);
  _timerSlider->SetMaxValue(1);
  // A share of the time-out: 3 s left of 12 s gives 0.25. A time-out of 0, as with untimed or
  // closed menus, gives 0 and avoids the division.
  _timerSlider->SetValueWithoutNotify(timeout > 0 ? static_cast<float>(std::clamp(left / timeout, 0.0, 1.0)) : 0.f);
}

Engine::Ref<StandardDialogueUI> StandardDialogueUI::Find() {
  return Engine::Runtime::Current().Scenes().FindFirst<StandardDialogueUI>();
}

Engine::Ref<DialogueMenuPanel> StandardDialogueUI::FirstMenuPanel() const {
  if (_menuPanels.empty() || !Alive(_menuPanels.front())) {
    Engine::Log::Error("StandardDialogueUI on '{}': no first menu panel", Owner().Name());
    return nullptr;
  }
  return _menuPanels.front();
}

}  // namespace Halfday
