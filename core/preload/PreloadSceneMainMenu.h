#pragma once
// The transitions into the main menu: from the start-up scene, and back from play or the
// flowchart (with the fader unless the game is still at start-up).
#include "core/preload/PreloadSceneHandle.h"

namespace Halfday {

// The loader data naming what the main menu loads.
inline constexpr std::string_view kMainMenuLoaderName = "MainMenuLoader";

// Both main-menu handles give the selection to the menu's first usable button once its
// assets are in (after the frame's layout), once per handle.
class MainMenuHandle : public PreloadSceneHandle {
 protected:
  void OnAllAssetsLoaded() override;

 private:
  static Engine::Task<void> SelectFirstMainMenuButtonDelayed(std::shared_ptr<MainMenuHandle> self);
  void SelectFirstMainMenuButton();
  bool _isFirstSelected = false;
};

class PreloadSceneMainMenuFormStarter : public MainMenuHandle {
 public:
  void Start() override;
  std::string_view Name() const override { return "PreloadSceneMainMenuFormStarter"; }

 private:
  Engine::Task<void> Steps();
};

class PreloadSceneMainMenu : public MainMenuHandle {
 public:
  void Start() override;
  std::string_view Name() const override { return "PreloadSceneMainMenu"; }

 private:
  Engine::Task<void> Steps();
};

class PreloadSceneDownloadVideo : public PreloadSceneMainMenu {
 public:
  std::string_view Name() const override { return "PreloadSceneDownloadVideo"; }
};

}  // namespace Halfday
