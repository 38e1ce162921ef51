/*
 * Keeps the list of registered screens and hands input to one of them at a time. Registering drops
 * dead entries, adds the screen and raises it through the same counter that Focus uses.
 * ForceFocusPanel and ResetFocusPanel work as a pair: the first pushes a snapshot of the input
 * flags, the second pops it and writes it back.
 */
#include "core/ui/UIManager.h"

#include <algorithm>

namespace Halfday {

namespace {
// The screen must already be owned by a shared pointer; otherwise shared_from_this throws.
Engine::Ref<BaseUI> RefOf(BaseUI& ui) { return std::static_pointer_cast<BaseUI>(ui.shared_from_this()); }
}  // namespace

void UIManager::Init() {
  MonoSingleton::Init();
  _uiCollection.clear();
}

bool UIManager::IsValidUI(const BaseUI* ui) { return ui && !ui->IsDestroyed() && !ui->Owner().IsDestroyed(); }

void UIManager::Register(BaseUI& ui) {
  auto self = Instance();
  self->Cleanup();
  self->_uiCollection.push_back(RefOf(ui));
  Focus(ui);
}

// Once the last screen leaves, the counter restarts at 1, so the next focused screen gets order 2.
void UIManager::Unregister(BaseUI& ui) {
  auto self = Instance();
  auto& list = self->_uiCollection;
  if (auto it = std::find_if(list.begin(), list.end(), [&](auto& r) { return r.get() == &ui; }); it != list.end())
    list.erase(it);
  self->Cleanup();
  if (list.empty()) _sortintOrder = 1;
}

void UIManager::Focus(BaseUI& ui) {
  ++_sortintOrder;
  if (ui.Canvas()) ui.Canvas()->SetSortingOrder(_sortintOrder);
}

void UIManager::Clear() { Instance()->_uiCollection.clear(); }

BaseUI* UIManager::ForceFocusUI() {
  auto self = Instance();
  return self->_forceFocusUIStack.empty() ? nullptr : self->_forceFocusUIStack.back().get();
}

void UIManager::CleanupUIReferences() { Instance()->Cleanup(); }

// Screens are filtered out of each snapshot first, so that snapshots left empty can then be
// dropped.
void UIManager::Cleanup() {
  auto dead = [](const Engine::Ref<BaseUI>& ui) { return !IsValidUI(ui.get()); };
  std::erase_if(_uiCollection, dead);
  std::erase_if(_forceFocusUIStack, dead);
  for (auto& saved : _canvasGroupStateStack) std::erase_if(saved, [&](auto& entry) { return dead(entry.first); });
  std::erase_if(_canvasGroupStateStack, [](auto& saved) { return saved.empty(); });
  std::erase_if(_previousCanvasGroupState, [&](auto& entry) { return dead(entry.first); });
}

void UIManager::ForceFocusPanel(IUI& target) {
  auto* ui = dynamic_cast<BaseUI*>(&target);
  if (!ui) {
    Cleanup();
    return;
  }
  _previousCanvasGroupState.clear();
  // Iterates over a copy, because OnForceFocus may register or unregister screens and so change
  // the list.
  for (auto& screen : std::vector(_uiCollection)) {
    if (!IsValidUI(screen.get())) continue;
    auto& group = screen->CanvasGroup();
    _previousCanvasGroupState[screen] =
        group ? InputState{group->BlocksRaycasts(), group->Interactable()} : InputState{false, false};
    if (!group) continue;
    bool isTarget = screen.get() == ui;
    group->SetBlocksRaycasts(isTarget);
    group->SetInteractable(isTarget);
    if (isTarget) {
      _forceFocusUIStack.push_back(screen);
      screen->OnForceFocus();
    }
  }
  // With A and B both on, forcing A and then B saves A on, B on, then A on, B off. The first reset
  // gives input back to A alone, the second to both.
  _canvasGroupStateStack.push_back(_previousCanvasGroupState);
  Cleanup();
}

void UIManager::ResetFocusPanel() {
  if (_canvasGroupStateStack.empty()) {
    _previousCanvasGroupState.clear();
  } else {
    _previousCanvasGroupState = std::move(_canvasGroupStateStack.back());
    _canvasGroupStateStack.pop_back();
  }
  for (auto& screen : _uiCollection) {
    auto saved = _previousCanvasGroupState.find(screen);
    if (!IsValidUI(screen.get()) || saved == _previousCanvasGroupState.end() || !screen->CanvasGroup()) continue;
    screen->CanvasGroup()->SetBlocksRaycasts(saved->second[0]);
    screen->CanvasGroup()->SetInteractable(saved->second[1]);
  }
  if (!_forceFocusUIStack.empty()) _forceFocusUIStack.pop_back();
  _previousCanvasGroupState.clear();
  Cleanup();
}

void UIManager::OnApplicationQuit() {
  Clear();
  Engine::GameObject::Destroy(OwnerRef());
}

}  // namespace Halfday
