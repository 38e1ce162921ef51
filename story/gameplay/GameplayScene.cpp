/*
 * Carries play from the scene's enable to its way out. The enable makes sure a dialogue manager
 * exists and subscribes; the preload's completion then leads through GameStart and
 * LoadDialogueData to OnDialogueInit, which sets language and time-out, loads the save slot and, a
 * second later, publishes the game start. Coroutines that outlast a call share that enable's
 * session and hold the component weakly, so a disable can cancel their waits without their keeping
 * the scene alive. Leaving play means launching a preload for the result scene, the main menu or
 * play itself.
 */
#include "story/gameplay/GameplayScene.h"

#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/keys/CanvasKeys.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/preload/PreloadScene.h"
#include "core/preload/PreloadSceneGamePlay.h"
#include "core/preload/PreloadSceneGameResult.h"
#include "core/preload/PreloadSceneMainMenu.h"
#include "core/settings/SettingsHolders.h"
#include "core/utils/EnumHelper.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/SceneData.h"
#include "engine/reactive/FrameSources.h"
#include "screens/autohide/AutoHideCanvas.h"
#include "story/gameplay/DialogueMenuUI.h"
#include "story/signals/GameSignal.h"
#include "story/state/GameDelegate.h"
#include "story/state/GameSave.h"
#include "story/state/GameState.h"
#include "story/state/GameplayRecords.h"

namespace Halfday {

using Engine::Alive;

// One enable's state, shared with the coroutines it started: the disable cancels their waits
// and leaves the flags for them to read.
struct GameplayScene::Session {
  Engine::CancellationTokenSource Lifetime;
  // Never set back within a session; the next enable gets a new session and with it a new request.
  bool ResultRequested = false;
  // Whether the interface assets were in when the gameplay handle completed.
  bool InterfaceLoaded = false;
  // The dialogue system OnDialogueInit is registered on, and the registration.
  Engine::DialogueSystem* InitSystem = nullptr;
  int InitHandler = 0;

  bool Live() const { return !Lifetime.IsCancellationRequested(); }
  void UnregisterInit() {
    // The pointer is compared with the current system before use, because the one registered on
    // may have been replaced or destroyed since. Clearing it afterwards makes a second call
    // harmless.
    if (InitSystem && InitSystem == Engine::DialogueManager::Instance()) InitSystem->Initialized.Remove(InitHandler);
    InitSystem = nullptr;
  }
};

namespace {

// The loader data of play's interface, released by every transition out of play.
constexpr const char* kInterfaceLoader = "UI";

Engine::Ref<GameplayData> GameplayRecord() {
  auto center = PersistentDataCenter::Instance();
  return center ? center->GameplayData() : nullptr;
}

// Any missing link, from the data center to the stored data, counts as off, so menus are then
// untimed.
bool TimedResponsesOn() {
  auto center = PersistentDataCenter::Instance();
  auto control = center ? center->ControlSettingData() : nullptr;
  return control && control->Data && control->Data->EnableTimeRespose;
}

std::string DialogueLanguageCode() {
  auto center = PersistentDataCenter::Instance();
  auto localize = center ? center->LocalizeSettingData() : nullptr;
  const LanguageEnum language = localize && localize->Data ? localize->Data->AudioLanguage : LanguageEnum::EN;
  // The conversion throws for a stored number outside the enumeration; catching it here keeps the
  // dialogue start from failing over a bad setting.
  try {
    return EnumHelper::GetDescriptionFromEnumValue(language);
  } catch (const std::exception& e) {
    Engine::Log::Warning("GameplayScene: the stored audio language is no language ({}); English is used", e.what());
    return EnumHelper::GetDescriptionFromEnumValue(LanguageEnum::EN);
  }
}

void HideFirstTimerSlider() {
  auto ui = StandardDialogueUI::Find();
  if (!ui) {
    Engine::Log::Error("GameplayScene: no standard dialogue UI; the timer slider stays as it is");
    return;
  }
  auto panel = ui->FirstMenuPanel();
  if (!panel) return;
  if (!Alive(panel->TimerSlider())) {
    Engine::Log::Error("GameplayScene: the first menu panel '{}' has no timer slider", panel->Owner().Name());
    return;
  }
  // Switching off the slider's object is enough: DialogueMenuPanel::Update skips an inactive
  // slider and does not turn it on again.
  panel->TimerSlider()->Owner().SetActive(false);
}

}  // namespace

void GameplayScene::OnEnable() {
  Engine::Log::Info("{}", dialogueManagerTemplate.Key);
  Engine::Log::Info("hasInstance {}", Engine::DialogueManager::HasInstance());
  // Must exist before AddListener, whose handlers use it. Coroutines of an earlier enable keep
  // their own, cancelled session and cannot mistake this one for theirs.
  _session = std::make_shared<Session>();
  DestroyTimelineObject();
  // A manager that already exists is left alone and _dialogueManager is not set for it, so
  // OnDisable destroys only a manager that this scene made.
  if (!Engine::DialogueManager::HasInstance())
    _dialogueManager = MakeFromTemplate(dialogueManagerTemplate, "dialogue manager");
  GameManager::SwitchScene(SceneEnum::GamePlay);
  AddListener();
}

void GameplayScene::OnDisable() {
  Engine::Log::Info("GameplayScene OnDisable");
  GamePlayEvents::OnDestroyDialogueManager().OnNext();
  // Its observer hears the notice only from its first frame; one made and left within a frame
  // would outlive play.
  if (Alive(_dialogueManager)) Engine::GameObject::Destroy(_dialogueManager);
  _dialogueManager = nullptr;
  if (_session) {
    // Cancelled before the handler is removed, so an OnDialogueInit that still gets to run finds
    // the session dead and returns.
    _session->Lifetime.Cancel();
    _session->UnregisterInit();
  }
  // The stream handlers capture a bare this; dropping them here keeps them from being called once
  // the scene is off.
  _disposables.Clear();
}

void GameplayScene::AddListener() {
  Engine::Log::Info("GameplayScene Addlistener ");
  _disposables.Add(AssetLoaderHandle::OnAllAssetLoaded.Subscribe([this](Engine::Unit) { OnAllAssetLoaded(); }));
  _disposables.Add(
      PreloadSceneHandle::OnPreloadSceneCompleted().Subscribe([this](Engine::Unit) { OnPreloadSceneCompleted(); }));
  _disposables.Add(
      GameSignal::OnGotoGameResult().Subscribe([this](Engine::Unit) { RequestGameResultScene("OnGotoGameResult"); }));
  _disposables.Add(
      GameSave::OnMovetoEndGame().Subscribe([this](Engine::Unit) { RequestGameResultScene("OnMovetoEndGame"); }));
  // The coroutine takes the component as a weak pointer, so the shared one made here does not keep
  // it alive over the wait.
  _disposables.Add(GamePlayEvents::OnLoadGameSlot().Subscribe([this](const SaveSlotMappingData& data) {
    OnLoadGameSlot(std::static_pointer_cast<GameplayScene>(shared_from_this()), _session, data.SaveSlot).Forget();
  }));
  _disposables.Add(GamePlayEvents::OnToMainMenu().Subscribe([this](Engine::Unit) { ToMainMenuScene(); }));
}

void GameplayScene::OnAllAssetLoaded() {
  // Each view is made only if none is alive, so a repeated notice does not double it.
  if (!Alive(_timelineInstance)) _timelineInstance = MakeFromTemplate(timelineTemplate, "timeline");
  if (!Alive(_storyInstance)) _storyInstance = MakeFromTemplate(storyTemplate, "story");
  Engine::Log::Info("GameplayScene: flowchart views made (timeline {}, story {})", Alive(_timelineInstance),
                    Alive(_storyInstance));
}

void GameplayScene::OnPreloadSceneCompleted() {
  Engine::Log::Info("PreloadSceneGamePlay OnPreloadSceneCompleted ");
  // Kept as the baseline for the check before the game start: assets that were in now and are gone
  // then mean that play is being left. If they were not in at this point, that check is skipped
  // and the game still starts.
  _session->InterfaceLoaded = AssetLoaderHandle::Instance()->IsLoaded(kInterfaceLoader);
  CheckPlayerStatus();
  auto pools = ObjectPoolManager::Instance();
  if (auto settings = pools->Get(std::string(CanvasKeys::UI_GAMESETTINGS))) {
    if (auto autoHide = settings->GetComponent<AutoHideCanvas>()) autoHide->RemoveHideObservable();
    else Engine::Log::Error("GameplayScene: '{}' carries no AutoHideCanvas", settings->Name());
  }
  pools->Get(std::string(CanvasKeys::UI_OPENTIMELINE));
}

void GameplayScene::CheckPlayerStatus() {
  GameStart(std::static_pointer_cast<GameplayScene>(shared_from_this()), _session).Forget();
  auto save = GameSave::Instance();
  Engine::Log::Info("GAme start {}", save && save->IsContinueScene() ? "True" : "False");
}

Engine::Task<void> GameplayScene::GameStart(std::weak_ptr<GameplayScene> self, std::shared_ptr<Session> session) {
  if (auto manager = GamePlayManager::Instance(); manager && Alive(manager->GameState))
    manager->GameState->ClearActiveStates();
  else Engine::Log::Error("GameplayScene: no game state to clear");
  auto load = LoadDialogueData(std::move(self), std::move(session));
  co_await load;
}

// Finds or makes the dialogue system, then gets OnDialogueInit run for it, whether the system
// initialises now or had done so before.
Engine::Task<void> GameplayScene::LoadDialogueData(std::weak_ptr<GameplayScene> self, std::shared_ptr<Session> session) {
  auto save = GameSave::Instance();
  Engine::Log::Info("GetCurrent Slot {}", save ? save->CurrentSlotIndex() : -1);
  Engine::Log::Info("Dialoguemanager instance {}", Engine::DialogueManager::HasInstance());
  // The manager ensured by OnEnable may be gone by now, or may never have been made. A new one
  // gets a second to settle before it is looked up; if there is still none, play does not start.
  if (!Engine::DialogueManager::HasInstance()) {
    if (auto scene = self.lock())
      scene->_dialogueManager = scene->MakeFromTemplate(scene->dialogueManagerTemplate, "dialogue manager");
    auto settle = Engine::Delay(1.0, session->Lifetime.Token());
    co_await settle;
  }
  auto* ds = Engine::DialogueManager::Instance();
  if (!ds) {
    Engine::Log::Error("GameplayScene: no dialogue system could be made; play does not start");
    co_return;
  }
  // Both the system and the handler number are needed to unregister, and OnDialogueInit returns at
  // once when InitSystem is null, so this is set before Start can raise the event.
  session->InitSystem = ds;
  session->InitHandler = ds->Initialized.Add([self, session] { OnDialogueInit(self, session).Forget(); });
  ds->Start();
  // A system initialised before this registration raises nothing more.
  if (ds->IsInitialized()) OnDialogueInit(self, session).Forget();
  auto rest = Engine::Delay(1.0, session->Lifetime.Token());
  co_await rest;
}

Engine::Task<void> GameplayScene::OnDialogueInit(std::weak_ptr<GameplayScene> self, std::shared_ptr<Session> session) {
  // The event and the direct call in LoadDialogueData may both come here for one start. The first
  // clears InitSystem through UnregisterInit, so the second stops at this test.
  if (!session->Live() || !session->InitSystem) co_return;
  session->UnregisterInit();
  auto* ds = Engine::DialogueManager::Instance();
  // Held strongly only for the set-up below and released before the wait, so this coroutine does
  // not keep the component alive for that second.
  auto scene = self.lock();
  if (!ds || !scene) co_return;
  ds->SetLanguage(DialogueLanguageCode());
  scene->ApplyResponseTimeout(TimedResponsesOn());
  scene->_disposables.Add(Engine::ObserveEveryValueChanged(TimedResponsesOn).Subscribe([](bool timed) {
    if (auto* system = Engine::DialogueManager::Instance())
      system->Conversations().SetResponseTimeout(timed ? TimedResponseSeconds : 0);
    // An untimed menu has a time-out of 0, for which the panel would show an empty slider, so the
    // slider is switched off. The scene test limits this to play.
    if (!timed && GameManager::Instance()->CurrentScene == SceneEnum::GamePlay) HideFirstTimerSlider();
  }));
  Engine::Log::Info("OnDialogueInit");
  GameDelegate::InvokeOnDialogueInit();
  scene.reset();

  auto game = GameManager::Instance();
  auto record = GameplayRecord();
  // A requested new game plus goes first: it clears the completed mark, which would otherwise end
  // this routine in the next branch, and uses up the request so that a later start takes the
  // normal path. With both the request and the mark set, the slot is still loaded and the game
  // starts.
  if (game->RequestNewGamePlus) {
    if (record) record->Data->CurrentGameCompleted = false;
    game->RequestNewGamePlus = false;
  } else if (record && record->Data->CurrentGameCompleted) {
    Engine::Log::Info("GameplayScene: the current game is completed; no slot loaded, no game start");
    co_return;
  }
  // Slot 0 is a valid slot; a negative index means that none is in use.
  if (auto save = GameSave::Instance(); save && save->CurrentSlotIndex() >= 0) {
    save->Load();
  } else {
    Engine::Log::Warning("GameplayScene: no save slot in use; the story starts from its initial values");
  }
  // The slot is loaded before this wait, so listeners to the game start find the restored story. A
  // disable during the wait cancels it through the session's token.
  auto wait = Engine::Delay(1.0, session->Lifetime.Token());
  co_await wait;
  // A transition out of play releases the interface assets before it switches the scene off.
  if (session->InterfaceLoaded && !AssetLoaderHandle::Instance()->IsLoaded(kInterfaceLoader)) {
    Engine::Log::Info("GameplayScene: play is being left; no game start");
    co_return;
  }
  GamePlayEvents::GameStart();
}

void GameplayScene::ApplyResponseTimeout(bool timed) {
  if (auto* ds = Engine::DialogueManager::Instance())
    ds->Conversations().SetResponseTimeout(timed ? TimedResponseSeconds : 0);
}

Engine::Task<void> GameplayScene::OnLoadGameSlot(std::weak_ptr<GameplayScene> self, std::shared_ptr<Session> session,
                                                 int slot) {
  // The wait moves the rest out of the OnLoadGameSlot callback, so the scene's objects are not
  // destroyed while that notice is still being handed out.
  auto wait = Engine::Delay(0.01, session->Lifetime.Token());
  co_await wait;
  auto scene = self.lock();
  if (!scene) co_return;
  Engine::Log::Info("Move to GameplayScene {}", slot);
  if (auto save = GameSave::Instance()) {
    if (!save->HasSlot(slot)) Engine::Log::Warning("GameplayScene: slot {} holds no save; the story starts fresh", slot);
    // Set before the move, because the next run of play loads the slot that is in use when its
    // dialogue system comes up. A slot without a save is still selected.
    save->SetPersistentDataGameSlot(slot);
  }
  scene->MoveToGameplayScene();
}

// Two streams lead here and may both report the same ending; the flag lets only the first one
// start the move, so the assets are not released and the preload not launched twice.
void GameplayScene::RequestGameResultScene(const char* from) {
  if (_session->ResultRequested) {
    Engine::Log::Warning("GameplayScene: {} while the result scene is already on its way; ignored", from);
    return;
  }
  _session->ResultRequested = true;
  MoveToGameResultScene().Forget();
}

// Touches no member after the wait, so it does not depend on the component still being enabled
// when the fader is up.
Engine::Task<void> GameplayScene::MoveToGameResultScene() {
  auto fader = PreloadSceneHandle::ShowFader("GameplayScene");
  co_await fader;
  // The fader already covers the view. Screens and pooled objects go before the assets, so that
  // nothing is still using an asset when it is released.
  PreloadSceneHandle::ClearScreens();
  PreloadSceneHandle::EmptyPools();
  PreloadSceneHandle::ReleaseAssets();
  auto preload = PreloadScene::Instance();
  preload->SetPreloadScene(std::make_shared<PreloadSceneGameResult>());
  preload->Launch();
}

// Reloads play from within play: the flowchart views are destroyed first, and the new run makes
// its own once its assets are in.
void GameplayScene::MoveToGameplayScene() {
  DestroyTimelineObject();
  auto preload = PreloadScene::Instance();
  preload->SetPreloadScene(std::make_shared<PreloadSceneGamePlay>());
  preload->Launch();
}

void GameplayScene::ToMainMenuScene() {
  Engine::Log::Info(" GameplayScene ToMainMenuScene");
  DestroyTimelineObject();
  auto preload = PreloadScene::Instance();
  preload->SetPreloadScene(std::make_shared<PreloadSceneMainMenu>());
  preload->Launch();
}

// Can be called at any time, also twice: dead or null views are skipped, and the cleared
// references let OnAllAssetLoaded make new ones.
void GameplayScene::DestroyTimelineObject() {
  if (Alive(_timelineInstance)) Engine::GameObject::Destroy(_timelineInstance);
  if (Alive(_storyInstance)) Engine::GameObject::Destroy(_storyInstance);
  _timelineInstance = nullptr;
  _storyInstance = nullptr;
}

void GameplayScene::StopGame() {
  if (auto* ds = Engine::DialogueManager::Instance()) ds->StopAllConversations();
}

// Returns null, with the reason logged, for an empty key or a template that fails to load. Callers
// store the result as it is and test it with Alive before use.
Engine::Ref<Engine::GameObject> GameplayScene::MakeFromTemplate(const Engine::AssetKey& key, const char* what) {
  if (key.Key.empty()) {
    Engine::Log::Error("GameplayScene: no {} template is set", what);
    return nullptr;
  }
  auto original = Engine::LoadTemplate(key.Key);
  if (!original) {
    Engine::Log::Error("GameplayScene: the {} template '{}' could not be made", what, key.Key);
    return nullptr;
  }
  // Made inside this scene, whatever scene is active: it goes off and on with the scene's roots.
  return Engine::Instantiate(original, OwnerRef());
}

// Has to run before a scene or template that places one of these components is loaded, as they are
// found through the registry.
void RegisterGameplaySceneComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  // The dialogue manager template places the engine's manager.
  registry.Register<Engine::DialogueManager>();
  registry.Register<GameplayScene>();
  registry.Register<StandardDialogueUI>();
  registry.Register<DialogueMenuPanel>();
}

}  // namespace Halfday
