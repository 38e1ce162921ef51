/*
 * Drives start-up from the first frame to the main menu. The routine StarterScript brings the
 * engine systems up one after another, subscribes, and then starts the content dependencies; their
 * completion event starts a detached task that preloads the core scenes and times the logo. Two
 * reactive flags, logo over and core scenes loaded, meet in a combined subscription that triggers
 * the hand-over. _handedOver is shared by the hand-over, the text warm-up and the fader, so that
 * work still waiting can tell whether the menu has already taken over.
 */
#include "story/starter/StarterScene.h"

#include "content/maintenance/AddressableEvents.h"
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/preload/PreloadScene.h"
#include "core/preload/PreloadSceneMainMenu.h"
#include "core/sceneflow/SceneFlow.h"
#include "core/sceneflow/SceneName.h"
#include "core/settings/SettingsHolders.h"
#include "content/fragments/LoaderDataResource.h"
#include "engine/content/ContentSystem.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/localization/Localization.h"
#include "engine/reactive/CombineLatest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextWarmUp.h"
#include "engine/ui/UISystem.h"
#include "screens/loading/UISceneLoader.h"

#include <cmath>

namespace Halfday {

namespace Log = Engine::Log;

void StarterScene::Wake() {
  _downloadDependencies = GetComponent<DownloadDependencies>();
  if (auto* scene = Owner().GetScene()) _ownScene = Engine::SceneHandle(scene->Handle());
}

void StarterScene::FirstFrame() {
  // Falls back to the active scene when Wake found no scene on its owner, so the hand-over has a
  // scene to switch off.
  if (!_ownScene.IsValid()) _ownScene = Engine::Runtime::Current().Scenes().ActiveScene();
  StartRoutine(StarterScript());
  auto& app = Engine::Runtime::Current().App();
  app.SetTargetFrameRate(60);
  app.SetSleepTimeout(-1);  // never sleep
}

void StarterScene::OnDisable() { _disposables.Clear(); }

Engine::Routine StarterScene::StarterScript() {
  co_await Engine::WaitForSeconds{0.5f};

  auto content = Engine::Content::ContentSystem::Current().Initialize();
  while (!content.IsDone()) co_await Engine::WaitNextFrame{};
  // Start-up goes on either way; a dead catalog would otherwise only show later as missing assets.
  if (content.Status() != Engine::Content::OperationStatus::Succeeded)
    Log::Error("Start-up: the content system could not be initialised: {}", content.Error());

  auto localization = Engine::Localization::LocalizationSystem::Current().InitializationOperation();
  while (!localization.IsDone()) co_await Engine::WaitNextFrame{};
  bool localized = false;
  // Result() can throw. Catching it here keeps the routine going with localized still false, so a
  // throw logs both this error and the one below.
  try {
    localized = localization.Result();
  } catch (const std::exception& e) {
    Log::Error("Start-up: the localization system failed: {}", e.what());
  }
  if (!localized) Log::Error("Start-up: the localization system could not be initialised");

  // Must come before Init: a completion event sent while Init runs would otherwise find no
  // subscriber, and the core-scene preload would not start.
  Addlisteners();
  GameManager::Instance()->CurrentScene = SceneEnum::Starter;

  auto language = PersistentDataCenter::Instance()->LocalizeSettingData();
  if (language && language->Data) {
    GamePlayEvents::OnTextLanguageChanged().OnNext(language->Data->TextLanguage);
    GamePlayEvents::OnAudioLanguageChanged().OnNext(language->Data->AudioLanguage);
  } else {
    Log::Error("Start-up: no language record is placed; the stored languages are not announced");
  }

  if (_downloadDependencies)
    _downloadDependencies->Init();
  else
    Log::Error("Start-up: the start-up object carries no DownloadDependencies; the content never comes up");

  std::weak_ptr<StarterScene> weak = std::static_pointer_cast<StarterScene>(shared_from_this());
  // Either flag may turn true first. With the logo over and the scenes still loading the pair
  // gives false and nothing happens; the second change gives true and runs EndOfStartUp. The weak
  // pointer stops the subscription, which this object itself holds, from keeping the object alive.
  _disposables.Add(Engine::CombineLatest(showLogoComplete, _onLoadSceneCompleted, [](bool logo, bool scenes) {
                     return logo && scenes;
                   }).Subscribe([weak](bool both) {
    if (auto self = weak.lock(); self && both) self->EndOfStartUp();
  }));
}

void StarterScene::Addlisteners() {
  std::weak_ptr<StarterScene> weak = std::static_pointer_cast<StarterScene>(shared_from_this());
  _disposables.Add(AddressableEvents::OnDownloadDependenciesComplete.Subscribe([weak](Engine::Unit) {
    if (auto self = weak.lock()) self->StartWithPreloadData();
  }));
  // Turns the one-off event into a stored value, which RunStartWithPreloadData reads later to
  // decide whether a fader is needed.
  _disposables.Add(GamePlayEvents::OnloadCoreSceneComplete().Subscribe([weak](Engine::Unit) {
    if (auto self = weak.lock()) self->_onLoadSceneCompleted.SetValue(true);
  }));
}

void StarterScene::StartWithPreloadData() {
  RunStartWithPreloadData(std::static_pointer_cast<StarterScene>(shared_from_this())).Forget();
}

// Static and given a weak pointer, so the waits don't keep the component alive. The two blocks
// below lock it afresh and drop the strong reference before the next co_await.
Engine::Task<void> StarterScene::RunStartWithPreloadData(std::weak_ptr<StarterScene> weak) {
  double delay = 0;
  {
    auto self = weak.lock();
    if (!self) co_return;
    SceneFlow::Instance()->PreloadCoreScene().Forget();
    WarmMenuTexts(weak).Forget();
    // 14 stays 14, while -2, NaN and infinity become 0, so Delay gets a finite, non-negative time.
    delay = std::isfinite(self->_delayLogo) && self->_delayLogo > 0 ? self->_delayLogo : 0.0;
  }
  co_await Engine::Delay(delay);

  {
    auto self = weak.lock();
    if (!self || self->IsDestroyed()) co_return;
    self->showLogoComplete.SetValue(true);  // runs the hand-over here when the core scenes are in
    // With the scenes already in, the hand-over is done and no fader is wanted. Otherwise
    // _showedVideoFader records the decision, before the fader exists and even if getting it
    // fails.
    if (self->_onLoadSceneCompleted.Value()) co_return;
    self->_showedVideoFader = true;
  }
  // The fader follows the core-scene load that is still running.
  try {
    auto show = ObjectPoolManager::Instance()->GetResourceFaderVideoCanvas();
    IUISceneLoader* fader = co_await show;
    auto self = weak.lock();
    // Casts across from the loader interface to the component base, whose weak pointer can be
    // kept; a null fader gives null here too.
    auto* component = dynamic_cast<Engine::Component*>(fader);
    if (!self || !component) co_return;
    self->_sceneLoader = component->weak_from_this();
    // The core scenes may have come in while the fader was being made.
    if (self->_handedOver) self->CompleteSceneLoader();
  } catch (const Engine::OperationCanceledException&) {
    throw;
  } catch (const std::exception& e) {
    Log::Error("Start-up: the video fader could not be shown: {}", e.what());
  }
}

Engine::Task<void> StarterScene::WarmMenuTexts(std::weak_ptr<StarterScene> weak) {
  namespace Content = Engine::Content;
  if (!Content::ContentSystem::HasCurrent() || !Engine::UISystem::Current()) co_return;
  auto lookUp = Engine::Runtime::Current().RunOnWorker([] { Engine::LookUpFontFaces(); });
  co_await lookUp;
  auto read = ReadLoaderData(std::string(kMainMenuLoaderName));
  std::optional<AssetLoaderData> data = co_await read;
  if (!data) co_return;
  std::vector<std::string> labels;
  for (const auto& pool : data->LabelToPoolDatas) labels.push_back(pool.Key);
  auto& content = Content::ContentSystem::Current();
  auto find = content.LoadResourceLocations(labels, Content::MergeMode::Union, Content::AssetType::Template);
  while (!find.IsDone()) co_await Engine::NextFrame();
  if (find.Status() != Content::OperationStatus::Succeeded) co_return;
  // Copied before Release, since the loop goes on using the locations after the operation has been
  // given up.
  const std::vector<Content::ResourceLocation> locations = *find.Result();
  find.Release();
  for (const auto& location : locations) {
    auto self = weak.lock();
    // Stops once the hand-over has happened, because the warm-up is meant for the time before the
    // menu loads its own templates.
    if (!self || self->IsDestroyed() || self->_handedOver) co_return;
    auto canvas = self->Owner().GetComponentInChildren<Engine::Canvas>(true);
    const float scale = canvas ? canvas->RootCanvas().ScaleFactor() : 1.0f;
    // Drops the strong reference before the waits in this pass; the next pass locks again.
    self.reset();
    // Built and let go again: the menu's own load builds what it keeps.
    auto load = content.LoadAsset(location);
    while (!load.IsDone()) co_await Engine::NextFrame();
    if (load.Status() == Content::OperationStatus::Succeeded) {
      if (auto asset = std::dynamic_pointer_cast<Content::TemplateAsset>(*load.Result()); asset && asset->Root())
        if (Engine::UISystem* ui = Engine::UISystem::Current()) Engine::WarmTextsUnder(ui->Texts(), *asset->Root(), scale);
    }
    load.Release();
    co_await Engine::NextFrame();
  }
}

void StarterScene::EndOfStartUp() {
  // Lets the hand-over run once; a second true from the combined flags would otherwise launch the
  // menu preload again.
  if (_handedOver) return;
  _handedOver = true;
  auto preload = PreloadScene::Instance();
  preload->preloadSceneHandle = std::make_shared<PreloadSceneMainMenuFormStarter>();
  preload->Launch();
  CompleteSceneLoader();
  // Disables this controller too, which ends its subscriptions.
  SceneFlow::SetSceneRootActive(_ownScene, false);
}

void StarterScene::CompleteSceneLoader() {
  auto fader = std::dynamic_pointer_cast<UISceneLoader>(_sceneLoader.lock());
  // Emptied before the call, so a second CompleteSceneLoader finds no fader and OnLoadCompleted is
  // not started twice. Until a fader has been stored, the method does nothing.
  _sceneLoader.reset();
  if (fader && !fader->IsDestroyed()) fader->OnLoadCompleted().Forget();
}

void StarterScene::MainMenu() { SceneFlow::Instance()->SwitchToScene(std::string(SceneName::MAIN_MENU)).Forget(); }
void StarterScene::GamePlay() { SceneFlow::Instance()->SwitchToScene(std::string(SceneName::GAMEPLAY_2D)).Forget(); }
void StarterScene::Timeline() { SceneFlow::Instance()->SwitchToScene(std::string(SceneName::GAME_TIMELINE)).Forget(); }

void RegisterStarterComponents() { Engine::ComponentRegistry::Global().Register<StarterScene>(); }

}  // namespace Halfday
