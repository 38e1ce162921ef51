#include "screens/map/UIDaySelector.h"

#include "core/events/GamePlayEvents.h"
#include "engine/kernel/Log.h"

namespace Halfday {

void UIDaySelector::SelectActor(const std::string& actorName) {
  if (_picked) {
    Engine::Log::Warning("The map has passed on a pick already; '{}' is ignored", actorName);
    return;
  }
  _picked = true;
  GamePlayEvents::SelectActor(actorName);
  Dispose();
}

void RegisterMapScreenComponents() { Engine::ComponentRegistry::Global().Register<UIDaySelector>(); }

}  // namespace Halfday
