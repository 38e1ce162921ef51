/*
 * Turns a pointer press on its own object into an OnTapScreen event, and registers this component
 * together with the overlay that listens for it.
 */
#include "screens/autohide/TapChecker.h"

#include "core/events/GamePlayEvents.h"
#include "core/qor/QorUtils.h"
#include "engine/ui/EventTrigger.h"
#include "screens/autohide/AutoHideCanvas.h"

namespace Halfday {

void TapChecker::TapScreen() { GamePlayEvents::OnTapScreen().OnNext(Engine::Unit{}); }

// A disabled checker's trigger entry stays on the object but publishes nothing.
void TapChecker::FirstFrame() {
  // The callback holds a weak pointer, so it neither keeps the component alive nor uses it after
  // its end.
  std::weak_ptr<Engine::Component> self = shared_from_this();
  Qor::QorUtils::AddEventTrigger(Owner(), Engine::EventTriggerType::PointerDown, [self](Engine::BaseEventData&) {
    if (auto checker = self.lock(); checker && checker->IsActiveAndEnabled()) TapScreen();
  });
}

void RegisterAutoHideComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<AutoHideCanvas>();
  registry.Register<TapChecker>();
}

}  // namespace Halfday
