/*
 * Tracks hover, press and selection for a widget, turns them into one state and tints the target
 * graphic to match. Event handlers set a flag and call ApplyTransition, which reads the state
 * afresh through CurrentState. Enabled widgets sit in one shared list, which automatic navigation
 * searches for the next widget in a direction. Selection itself goes through the event system;
 * OnSelect and OnDeselect record the outcome here.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
// Holds raw pointers without owning them: OnEnable adds and OnDisable removes, so an entry is
// valid only between the two.
std::vector<Selectable*>& Selectables() {
  static std::vector<Selectable*> list;
  return list;
}
Vector2 DirectionVector(MoveDirection d) {
  switch (d) {
    case MoveDirection::Left: return {-1, 0};
    case MoveDirection::Right: return {1, 0};
    case MoveDirection::Up: return {0, 1};
    case MoveDirection::Down: return {0, -1};
    case MoveDirection::None: break;
  }
  return {0, 0};
}
}  // namespace

const std::vector<Selectable*>& Selectable::AllSelectables() { return Selectables(); }

void Selectable::OnEnable() {
  Selectables().push_back(this);
  ApplyTransition();
}

void Selectable::OnDisable() {
  auto& list = Selectables();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // No exit or up event may come while disabled, so both flags are cleared here or the widget
  // would look hovered or pressed when enabled again.
  _hovered = _pressed = false;
  ApplyTransition();
}

void Selectable::SetInteractable(bool value) {
  _interactable = value;
  if (!value) {
    // A widget that can no longer be used must not keep the selection. The cast picks the
    // GameObject overload for the null argument.
    if (EventSystem* es = EventSystem::Current(); es && es->CurrentSelectedGameObject() == &Owner())
      es->SetSelectedGameObject(static_cast<GameObject*>(nullptr));
  }
  ApplyTransition();
}

bool Selectable::IsInteractable() const { return _interactable && GroupState::Of(Owner()).interactable; }

Selectable::State Selectable::CurrentState() const {
  // The order sets the priority: a selected widget under the pointer shows Selected, and a
  // disabled one shows Disabled whatever its flags say.
  if (!IsInteractable()) return State::Disabled;
  if (_pressed) return State::Pressed;
  if (_selected) return State::Selected;
  if (_hovered) return State::Highlighted;
  return State::Normal;
}

// Update calls this too, so a canvas group turning non-interactable or an edited colour shows
// without any event.
void Selectable::ApplyTransition() {
  if (!targetGraphic) return;
  Color tint = colors.normalColor;
  switch (CurrentState()) {
    case State::Normal: break;
    case State::Highlighted: tint = colors.highlightedColor; break;
    case State::Pressed: tint = colors.pressedColor; break;
    case State::Selected: tint = colors.selectedColor; break;
    case State::Disabled: tint = colors.disabledColor; break;
  }
  targetGraphic->SetTransitionTint(tint);
}

void Selectable::Select() {
  if (EventSystem* es = EventSystem::Current()) es->SetSelectedGameObject(&Owner());
}

void Selectable::OnPointerEnter(PointerEventData&) {
  _hovered = true;
  ApplyTransition();
}
void Selectable::OnPointerExit(PointerEventData&) {
  _hovered = false;
  ApplyTransition();
}
void Selectable::OnPointerDown(PointerEventData& data) {
  if (data.pointerId < -1) return;  // right and middle buttons do not press
  // With navigation set to None a press still tints the widget but does not take the selection.
  if (IsInteractable() && navigation.mode != Navigation::Mode::None) Select();
  _pressed = true;
  ApplyTransition();
}
void Selectable::OnPointerUp(PointerEventData&) {
  _pressed = false;
  ApplyTransition();
}
void Selectable::OnSelect(BaseEventData&) {
  _selected = true;
  ApplyTransition();
}
void Selectable::OnDeselect(BaseEventData&) {
  _selected = false;
  ApplyTransition();
}

Selectable* Selectable::FindSelectable(MoveDirection direction) {
  if (navigation.mode == Navigation::Mode::None) return nullptr;
  if (navigation.mode == Navigation::Mode::Explicit) {
    std::weak_ptr<Selectable> target;
    switch (direction) {
      case MoveDirection::Up: target = navigation.selectOnUp; break;
      case MoveDirection::Down: target = navigation.selectOnDown; break;
      case MoveDirection::Left: target = navigation.selectOnLeft; break;
      case MoveDirection::Right: target = navigation.selectOnRight; break;
      case MoveDirection::None: break;
    }
    auto t = target.lock();
    // The weak pointers let a target be destroyed freely; a lost or disabled one counts as no
    // target.
    return t && t->IsActiveAndEnabled() ? t.get() : nullptr;
  }
  Vector2 dir = DirectionVector(direction);
  RectTransform* self = RectTransform::Of(Owner());
  if (!self) return nullptr;
  // From the edge of this rectangle in the direction; score favours straight ahead.
  Engine::Rect r = self->GetRect();
  // Starts at the middle of the facing edge: for a 100 by 40 rectangle moving right, 50 to the
  // right of its centre.
  Vector2 from = self->WorldMatrix().Apply(r.Center() + Mul(r.Size() * 0.5f, dir));
  Selectable* best = nullptr;
  float bestScore = 0;
  for (Selectable* s : Selectables()) {
    if (s == this || !s->IsInteractable() || s->navigation.mode == Navigation::Mode::None) continue;
    RectTransform* rect = RectTransform::Of(s->Owner());
    if (!rect) continue;
    Vector2 to = rect->WorldMatrix().Apply(rect->GetRect().Center()) - from;
    float dot = to.x * dir.x + to.y * dir.y;
    // Drops whatever lies behind or exactly sideways. It also rules out a zero distance, so the
    // division below is defined.
    if (dot <= 0) continue;
    // This equals the cosine of the angle divided by the distance. Moving right, a target at (150,
    // 0) scores 0.0067 and beats one at (100, 100) with 0.005, though the latter is slightly
    // nearer. On a tie the one enabled first wins.
    float score = dot / (to.x * to.x + to.y * to.y);
    if (score > bestScore) {
      bestScore = score;
      best = s;
    }
  }
  return best;
}

void Selectable::OnMove(AxisEventData& data) {
  if (Selectable* next = FindSelectable(data.moveDir)) {
    // The event is consumed only when there is somewhere to go.
    data.Use();
    next->Select();
  }
}

}  // namespace Engine
