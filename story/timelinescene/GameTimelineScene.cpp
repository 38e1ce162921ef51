/*
 * Runs the flowchart scene between enable and disable. The subscriptions share one list and the
 * slot wait takes its token from one cancellation source, so OnDisable can end both. Either way
 * out of the scene gives PreloadScene the step for the next scene and then launches it.
 */
#include "story/timelinescene/GameTimelineScene.h"

#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/preload/PreloadScene.h"
#include "core/preload/PreloadSceneGamePlay.h"
#include "core/preload/PreloadSceneMainMenu.h"
#include "flowchart/timeline/TimelineInstance.h"
#include "story/state/GameSave.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"

namespace Halfday {

using Engine::Alive;

void GameTimelineScene::OnEnable() {
  DestroyTimelineObject();
  GameManager::SwitchScene(SceneEnum::GameTimeline);
  // OnDisable cancels the old source, so a new one is needed here before a slot load can wait
  // again.
  _lifetime = {};
  AddListener();
}

void GameTimelineScene::OnDisable() {
  _lifetime.Cancel();
  _disposables.Clear();
}

void GameTimelineScene::AddListener() {
  _disposables.Add(GamePlayEvents::OnLoadGameSlot().Subscribe([this](const SaveSlotMappingData& data) {
    // The coroutine takes a weak pointer, so a wait under way does not keep this component alive.
    // The cast is there because shared_from_this gives the base type.
    LoadGameSlot(std::static_pointer_cast<GameTimelineScene>(shared_from_this()), _lifetime.Token(), data.SaveSlot)
        .Forget();
  }));
  _disposables.Add(GamePlayEvents::OnToMainMenu().Subscribe([this](Engine::Unit) { BacktoMainMenu(); }));
  _disposables.Add(AssetLoaderHandle::OnAllAssetLoaded.Subscribe([this](Engine::Unit) { OnAllAssetLoaded(); }));
}

void GameTimelineScene::OnAllAssetLoaded() {
  // A repeated signal leaves the living view as it is and does not show it again.
  if (Alive(_timelineInstance)) return;
  if (timelineTemplate.Key.empty()) {
    Engine::Log::Error("GameTimelineScene: no timeline template is set; no flowchart is shown");
    return;
  }
  auto original = Engine::LoadTemplate(timelineTemplate.Key);
  if (!original) {
    Engine::Log::Error("GameTimelineScene: the timeline template '{}' could not be made", timelineTemplate.Key);
    return;
  }
  // Made inside this scene: it goes off and on with the scene's roots.
  _timelineInstance = Engine::Instantiate(original, OwnerRef());
  // A null instance and a missing component end in the same branch. In the second case the object
  // stays in _timelineInstance, so later asset signals return early until it is destroyed.
  auto panel = _timelineInstance ? _timelineInstance->GetComponent<TimelineInstance>() : nullptr;
  if (!panel) {
    Engine::Log::Error("GameTimelineScene: the timeline template '{}' carries no TimelineInstance",
                       timelineTemplate.Key);
    return;
  }
  panel->Show();
}

Engine::Task<void> GameTimelineScene::LoadGameSlot(std::weak_ptr<GameTimelineScene> self,
                                                   Engine::CancellationToken token, int slot) {
  auto wait = Engine::Delay(LoadSlotDelaySeconds, token);
  co_await wait;
  // Locked after the wait and not before it, since the component may have gone in the meantime.
  auto scene = self.lock();
  if (!scene) co_return;
  Engine::Log::Info("MovetiGameplayScene from GameTimelineScene");
  // The slot is made current before the scene change, so that play begins with it. Without a game
  // save the error is logged and the change still takes place.
  if (auto save = GameSave::Instance()) save->SetPersistentDataGameSlot(slot);
  else Engine::Log::Error("GameTimelineScene: no game save; slot {} is not made current", slot);
  scene->MoveToGameplayScene();
}

// May be called with no view made. Afterwards the reference is null, and the next asset signal can
// make a new view.
void GameTimelineScene::DestroyTimelineObject() {
  if (Alive(_timelineInstance)) Engine::GameObject::Destroy(_timelineInstance);
  _timelineInstance = nullptr;
}

void GameTimelineScene::BacktoMainMenu() {
  DestroyTimelineObject();
  auto preload = PreloadScene::Instance();
  preload->SetPreloadScene(std::make_shared<PreloadSceneMainMenu>());
  preload->Launch();
}

void GameTimelineScene::MoveToGameplayScene() {
  auto preload = PreloadScene::Instance();
  preload->SetPreloadScene(std::make_shared<PreloadSceneGamePlay>());
  preload->Launch();
}

void RegisterGameTimelineSceneComponents() { Engine::ComponentRegistry::Global().Register<GameTimelineScene>(); }

}  // namespace Halfday
