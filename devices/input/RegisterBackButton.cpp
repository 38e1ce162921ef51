/*
 * Keeps one button on the virtual mouse's back-button stack between enable and disable. Enabling
 * settles which button to use, finds the mouse through a weak cache and pushes the button;
 * disabling finds the mouse again and asks it to drop the button. Focus for a newly pushed button
 * waits in a coroutine for the end of the frame.
 */
#include "devices/input/RegisterBackButton.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>

namespace Halfday {

using Engine::Alive;
using Engine::Ref;

Ref<VirtualMouse> RegisterBackButton::FindVirtualMouse() {
  Ref<VirtualMouse> mouse = _cachedVirtualMouse.lock();
  // A destroyed mouse is searched for again, so a replacement in the scene is picked up.
  if (!Alive(mouse)) {
    mouse = Engine::Runtime::Current().Scenes().FindFirst<VirtualMouse>();
    _cachedVirtualMouse = mouse;
  }
  return Alive(mouse) ? mouse : nullptr;
}

void RegisterBackButton::OnEnable() {
  if (!aBtn) aBtn = GetComponent<Engine::Button>();
  if (!aBtn) {
    Engine::Log::Warning("RegisterBackButton on {} requires a Button component or a reference to one.", Owner().Name());
    return;
  }
  RegisterCacheBackButton();
}

void RegisterBackButton::RegisterCacheBackButton() {
  Ref<VirtualMouse> mouse = FindVirtualMouse();
  if (!mouse) {
    Engine::Log::Warning("RegisterBackButton could not find an instance of VirtualMouse in the scene.");
    return;
  }
  if (!aBtn) return;
  auto& stack = mouse->BackButtons();
  // aBtn is set here, so entries whose button is gone lock to null and never match.
  auto it = std::find_if(stack.begin(), stack.end(),
                         [&](const std::weak_ptr<Engine::Button>& entry) { return entry.lock() == aBtn; });
  if (it != stack.end()) {
    stack.erase(it);
    stack.push_back(aBtn);
    return;
  }
  stack.push_back(aBtn);
  SelectAtEndOfFrame(mouse, aBtn).Forget();
}

Engine::Task<void> RegisterBackButton::SelectAtEndOfFrame(std::weak_ptr<VirtualMouse> mouse,
                                                          std::weak_ptr<Engine::Button> button) {
  // Only weak pointers to the component, mouse and button are held across the wait, since each may
  // be destroyed before it ends.
  std::weak_ptr<Engine::Component> self = weak_from_this();
  auto endOfFrame = Engine::Yield(Engine::Timing::EndOfFrame);
  co_await endOfFrame;
  Ref<Engine::Component> me = self.lock();
  Ref<VirtualMouse> liveMouse = mouse.lock();
  Ref<Engine::Button> liveButton = button.lock();
  if (!Alive(me) || !me->Owner().ActiveInHierarchy() || !Alive(liveMouse) || !Alive(liveButton)) co_return;
  liveMouse->SetCurrentSelectedSelectable(liveButton);
}

void RegisterBackButton::UnregisterCacheBackButton() {
  Ref<VirtualMouse> mouse = FindVirtualMouse();
  if (mouse && aBtn) mouse->UnregisterBackButtonAndClearSelection(aBtn);
}

}  // namespace Halfday
