// The virtual mouse's focus and its back-button stack.
#include "devices/input/AliveRef.h"
#include "devices/input/VirtualMouse.h"
#include "engine/kernel/Await.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace Halfday {

using Engine::Alive;
using Engine::Ref;
using Engine::Selectable;

Ref<Selectable> VirtualMouse::CurrentSelectedSelectable() const { return AliveOrNone(_currentSelectedSelectable); }

// The outgoing selectable becomes the last one if it is still alive. Passing null clears the
// current one here, but the event system keeps its selection, because SelectInEventSystem ignores
// null.
void VirtualMouse::SetCurrentSelectedSelectable(const Ref<Selectable>& selectable) {
  Ref<Selectable> current = _currentSelectedSelectable.lock();
  if (current == selectable) return;
  if (Alive(current)) _lastSelectedSelectable = current;
  _currentSelectedSelectable = selectable;
  SelectInEventSystem(selectable);
}

Ref<Selectable> VirtualMouse::LastSelectedSelectable() const { return AliveOrNone(_lastSelectedSelectable); }

void VirtualMouse::SetLastSelectedSelectable(const Ref<Selectable>& selectable) {
  // A null or dead argument is ignored, so this setter can't erase the remembered fallback.
  if (Alive(selectable)) _lastSelectedSelectable = selectable;
}

void VirtualMouse::SelectInEventSystem(const Ref<Selectable>& selectable) {
  auto events = AliveOrNone(_cachedEventSystem);
  if (!events || !Alive(selectable)) return;
  events->SetSelectedGameObject(selectable->OwnerRef());
}

// Needs an object active in the hierarchy and, if it has a parent canvas group, an alpha above
// UsableAlpha. Being interactable is not part of this test; the scan in UINav_EnsureSelection
// checks it separately.
bool VirtualMouse::IsUsable(const Ref<Selectable>& selectable) {
  if (!Alive(selectable) || !selectable->Owner().ActiveInHierarchy()) return false;
  Ref<Engine::CanvasGroup> group = selectable->Owner().GetComponentInParent<Engine::CanvasGroup>();
  return !group || group->Alpha() > UsableAlpha;
}

// Prefers the current selectable, then the last one, then the first usable and interactable one in
// the global list. If none qualifies, nothing changes.
void VirtualMouse::UINav_EnsureSelection() {
  if (IsUsable(AliveOrNone(_currentSelectedSelectable))) return;
  Ref<Selectable> choice = AliveOrNone(_lastSelectedSelectable);
  if (!IsUsable(choice)) {
    choice = nullptr;
    for (Selectable* candidate : Selectable::AllSelectables()) {
      auto ref = std::static_pointer_cast<Selectable>(candidate->shared_from_this());
      if (IsUsable(ref) && ref->IsInteractable()) {
        choice = ref;
        break;
      }
    }
  }
  if (!choice) return;
  SetCurrentSelectedSelectable(choice);
  auto events = AliveOrNone(_cachedEventSystem);
  if (events && events->CurrentSelectedGameObject() != &choice->Owner()) SelectInEventSystem(choice);
}

void VirtualMouse::TakeSelectionFrom(Engine::GameObject* selected) {
  // The event system moved its selection itself (a click, the module's navigation).
  Ref<Selectable> selectable = Alive(selected) ? selected->GetComponent<Selectable>() : nullptr;
  // An empty or non-interactable selection leaves the current one in place, so navigation can
  // still return to it.
  if (!selectable || !selectable->IsInteractable()) return;
  Ref<Selectable> current = AliveOrNone(_currentSelectedSelectable);
  if (current == selectable) return;
  if (current) _lastSelectedSelectable = current;
  // The field is written directly: the event system already holds this selection, and the setter
  // would send it back there.
  _currentSelectedSelectable = selectable;
}

// --- back-button stack -----------------------------------------------------------------------

void VirtualMouse::CleanupBackButtonReference() {
  // Walking backwards keeps the erase valid. With a live, a dead and a live entry, erasing the
  // middle one returns the last, and the next decrement lands on the first.
  for (auto it = _cacheBackButton.end(); it != _cacheBackButton.begin();) {
    --it;
    if (!AliveOrNone(*it)) it = _cacheBackButton.erase(it);
  }
}

void VirtualMouse::UnregisterBackButtonAndClearSelection(const Ref<Engine::Button>& button) {
  if (!button) return;
  auto it = std::find_if(_cacheBackButton.begin(), _cacheBackButton.end(),
                         [&](const std::weak_ptr<Engine::Button>& entry) { return entry.lock() == button; });
  if (it != _cacheBackButton.end()) _cacheBackButton.erase(it);
  const Ref<Selectable> asSelectable = button;
  // The button is dropped from both references before a new selection is sought, or it could be
  // picked again as the current or last choice.
  if (_currentSelectedSelectable.lock() == asSelectable) _currentSelectedSelectable.reset();
  if (_lastSelectedSelectable.lock() == asSelectable) _lastSelectedSelectable.reset();
  if (_cursorState == E_CursorState::Navigate) UINav_EnsureSelection();
}

Engine::Task<void> VirtualMouse::UINav_Cancel() {
  CleanupBackButtonReference();
  if (_cacheBackButton.empty()) {
    UINav_EnsureSelection();
    co_return;
  }
  Ref<Engine::Button> button = AliveOrNone(_cacheBackButton.back());
  // Popped before the listeners run, so a listener that unregisters this button or triggers
  // another back press finds the stack without it.
  _cacheBackButton.pop_back();
  if (!button) {
    UINav_EnsureSelection();
    co_return;
  }
  // Back always works: the listeners run even on a button that is not interactable. The
  // listener list catches and logs a listener's exception and goes on with the next.
  button->onClick.Invoke();
  // Only a weak reference crosses the wait, so the mouse may be destroyed meanwhile; no member may
  // be touched after it except through self.
  std::weak_ptr<VirtualMouse> weak = std::static_pointer_cast<VirtualMouse>(shared_from_this());
  auto endOfFrame = Engine::Yield(Engine::Timing::EndOfFrame);
  // Waiting for the end of the frame lets the listeners' changes to the screen take place before a
  // usable selectable is chosen.
  co_await endOfFrame;
  if (auto self = AliveOrNone(weak)) self->UINav_EnsureSelection();
}

}  // namespace Halfday
