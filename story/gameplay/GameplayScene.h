#pragma once
// The controller of the gameplay scene. Each enable makes sure a dialogue manager exists, sets
// the current scene to GamePlay and subscribes: the asset signal makes the flowchart views, the
// gameplay handle's completion starts the dialogue system, and the story's requests leave play
// for the result scene, another save slot (play reloaded) or the main menu. Once the dialogue
// system is initialised it takes the stored language and the response time-out (10 s with
// timed responses, else none, followed through play), applies the new-game-plus and
// completed-game rules, loads the current slot and publishes the game start 1 s later.
//
// A disable ends everything the enable began, its waits too: leaving play, or reloading it for
// another slot, inside a wait gives no stale game start. Only one result-scene request is acted
// on per enable.
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Disposable.h"

#include <memory>

namespace Halfday {

class GameplayScene : public Engine::Component {
  HALFDAY_COMPONENT(GameplayScene, "Halfday::GameplayScene")

 public:
  static constexpr double TimedResponseSeconds = 10;

  static void DescribeFields(Engine::FieldList<GameplayScene>& f) {
    f.Add("timelineTemplate", &GameplayScene::timelineTemplate)
        .Add("storyTemplate", &GameplayScene::storyTemplate)
        .Add("dialogueManagerTemplate", &GameplayScene::dialogueManagerTemplate);
  }

  // Template names under assets/templates; the dialogue manager's gives the save-record key
  // "<name>(Clone)".
  Engine::AssetKey timelineTemplate;
  Engine::AssetKey storyTemplate;
  Engine::AssetKey dialogueManagerTemplate;

  void CheckPlayerStatus();
  void MoveToGameplayScene();
  void ToMainMenuScene();
  void DestroyTimelineObject();
  void StopGame();

  const Engine::Ref<Engine::GameObject>& TimelineInstance() const { return _timelineInstance; }
  const Engine::Ref<Engine::GameObject>& StoryInstance() const { return _storyInstance; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { StopGame(); }

 private:
  struct Session;

  void AddListener();
  void OnAllAssetLoaded();
  void OnPreloadSceneCompleted();
  void RequestGameResultScene(const char* from);
  void ApplyResponseTimeout(bool timed);
  Engine::Ref<Engine::GameObject> MakeFromTemplate(const Engine::AssetKey& key, const char* what);

  static Engine::Task<void> GameStart(std::weak_ptr<GameplayScene> self, std::shared_ptr<Session> session);
  static Engine::Task<void> LoadDialogueData(std::weak_ptr<GameplayScene> self, std::shared_ptr<Session> session);
  static Engine::Task<void> OnDialogueInit(std::weak_ptr<GameplayScene> self, std::shared_ptr<Session> session);
  static Engine::Task<void> OnLoadGameSlot(std::weak_ptr<GameplayScene> self, std::shared_ptr<Session> session,
                                           int slot);
  static Engine::Task<void> MoveToGameResultScene();

  Engine::Ref<Engine::GameObject> _timelineInstance;
  Engine::Ref<Engine::GameObject> _storyInstance;
  Engine::DisposableList _disposables;
  std::shared_ptr<Session> _session;
};

// Registers the gameplay scene's components with the component registry.
void RegisterGameplaySceneComponents();

}  // namespace Halfday
