#include "screens/map/UIDaySelector.h"

#include "core/events/GamePlayEvents.h"
#include "engine/kernel/Log.h"
#include "story/state/GameState.h"

namespace Halfday {

void UIDaySelector::SelectActor(const std::string& actorName) { GamePlayEvents::SelectActor(actorName); }

void UIDaySelector::FirstFrame() {
  BaseUI::FirstFrame();
  GamePlayEvents::OnSelectActor().Subscribe([this](const std::string& name) { SelectRoom(name); }).AddTo(*this);
}

void UIDaySelector::SelectRoom(const std::string& actorName) {
  if (_picked) {
    Engine::Log::Warning("The map has passed on a pick already; '{}' is ignored", actorName);
    return;
  }
  _picked = true;
  GamePlayManager::Instance()->SelectActor(actorName).Forget();
  Dispose();
}

void RegisterMapScreenComponents() { Engine::ComponentRegistry::Global().Register<UIDaySelector>(); }

}  // namespace Halfday
