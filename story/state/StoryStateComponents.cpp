/*
 * Hands the story's data, state, save and helper component classes to the one global registry, a
 * Register call per type. The type is the only thing passed; its registered name, such as
 * "Halfday::SaveSlotLock", stands in the class's own HALFDAY_COMPONENT line. A new story state
 * component needs a line here too.
 */
#include "story/state/StoryStateComponents.h"

#include "story/state/DialogueVariableManager.h"
#include "story/state/GameSave.h"
#include "story/state/GameState.h"
#include "story/state/GameplayRecords.h"
#include "story/state/PlayerStatusModel.h"
#include "story/state/SaveSlotLock.h"
#include "story/state/StoryHelpers.h"

namespace Halfday {

void RegisterStoryStateComponents() {
  auto& r = Engine::ComponentRegistry::Global();
  r.Register<GameplayData>();
  r.Register<VideoWatchedData>();
  r.Register<VideoPermanantWatchedData>();
  r.Register<GameDialogueSaveData>();
  r.Register<EnergyData>();
  r.Register<GameSaveData>();
  r.Register<DialogueVariableManager>();
  r.Register<GameState>();
  r.Register<GamePlayManager>();
  r.Register<DialogueActorSO>();
  r.Register<PlayerStatusModel>();
  r.Register<GameSave>();
  r.Register<SaveSlotLock>();
  r.Register<DialogSystemObserver>();
  r.Register<DialogueLuaScript>();
  r.Register<EventCaller>();
  r.Register<CharaceterTimelineManager>();
  r.Register<DialogueCustomResponseTimeout>();
}

}  // namespace Halfday
