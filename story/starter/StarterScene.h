#pragma once
// The controller of the start-up scene. On its first frame it runs the start-up routine: wait
// 0.5 s, bring up the content and localization systems, announce the stored text and audio
// languages, and start the content dependencies. When they are in, the three core scenes
// preload while the logo shows for _delayLogo seconds; once both are over it hands over to the
// main menu and switches its own scene's roots off, which also ends its subscriptions. When the
// logo time ends first, the video fader covers the rest of the core-scene load.
#include "content/maintenance/DownloadDependencies.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Routine.h"
#include "engine/kernel/Scene.h"
#include "engine/reactive/Disposable.h"
#include "engine/reactive/Subject.h"

namespace Halfday {

class StarterScene : public Engine::Component {
  HALFDAY_COMPONENT(StarterScene, "Halfday::StarterScene")

 public:
  static void DescribeFields(Engine::FieldList<StarterScene>& f) { f.Add("_delayLogo", &StarterScene::_delayLogo); }

  // Logo time in seconds; a negative or non-finite value from scene data counts as 0.
  float _delayLogo = 14;
  Engine::ReactiveProperty<bool> showLogoComplete{false, "StarterScene.showLogoComplete"};

  void Addlisteners();
  // The core-scene preload and the logo wait; started, not awaited.
  void StartWithPreloadData();

  // Scene switches that scene data may bind to controls.
  void MainMenu();
  void GamePlay();
  void Timeline();

  bool IsHandedOver() const { return _handedOver; }
  bool ShowedVideoFader() const { return _showedVideoFader; }

 protected:
  void Wake() override;
  void FirstFrame() override;
  void OnDisable() override;

 private:
  Engine::Routine StarterScript();
  static Engine::Task<void> RunStartWithPreloadData(std::weak_ptr<StarterScene> weak);
  // While the logo shows: the fonts and glyphs of the main menu's screens, one template a
  // frame, so the menu's first frame does not open them.
  static Engine::Task<void> WarmMenuTexts(std::weak_ptr<StarterScene> weak);
  void EndOfStartUp();
  void CompleteSceneLoader();

  Engine::Ref<DownloadDependencies> _downloadDependencies;
  Engine::DisposableList _disposables;
  Engine::ReactiveProperty<bool> _onLoadSceneCompleted{false, "StarterScene._onLoadSceneCompleted"};
  // Captured when it wakes: the scene switched off at the hand-over is always this one, even if
  // another scene has become active by then.
  Engine::SceneHandle _ownScene;
  // The video fader (a loading screen), while it is up.
  std::weak_ptr<Engine::Component> _sceneLoader;
  bool _handedOver = false;
  bool _showedVideoFader = false;
};

// Registers the start-up components with the component registry, so scene data can place them.
void RegisterStarterComponents();

}  // namespace Halfday
