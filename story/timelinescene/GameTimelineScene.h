#pragma once
// The controller of the flowchart scene "GameTimeline", opened from the main menu. Each enable
// drops the flowchart view of the last visit, makes GameTimeline the current scene and listens:
// the asset signal makes the view from its template once and shows it; a checkpoint's
// OnLoadGameSlot makes that slot current a second later and enters play; OnToMainMenu drops
// the view and returns to the menu. A disable ends the listening and the wait, so a quick
// return to the menu is never followed by an entry into play.
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/SceneData.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Disposable.h"

#include <memory>

namespace Halfday {

class GameTimelineScene : public Engine::Component {
  HALFDAY_COMPONENT(GameTimelineScene, "Halfday::GameTimelineScene")

 public:
  static void DescribeFields(Engine::FieldList<GameTimelineScene>& f) {
    f.Add("timelineTemplate", &GameTimelineScene::timelineTemplate);
  }

  static constexpr double LoadSlotDelaySeconds = 1;

  // The flowchart view under assets/templates; its root carries the TimelineInstance.
  Engine::AssetKey timelineTemplate;

  void DestroyTimelineObject();
  void BacktoMainMenu();
  void MoveToGameplayScene();

  const Engine::Ref<Engine::GameObject>& TimelineObject() const { return _timelineInstance; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void AddListener();
  void OnAllAssetLoaded();
  static Engine::Task<void> LoadGameSlot(std::weak_ptr<GameTimelineScene> self, Engine::CancellationToken token,
                                         int slot);

  Engine::Ref<Engine::GameObject> _timelineInstance;
  Engine::DisposableList _disposables;
  Engine::CancellationTokenSource _lifetime;
};

// Registers the flowchart scene's controller with the component registry.
void RegisterGameTimelineSceneComponents();

}  // namespace Halfday
