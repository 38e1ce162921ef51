#pragma once
// The transitions into the main menu: from the start-up scene, and back from play or the
// flowchart (with the fader unless the game is still at start-up).
#include "core/preload/PreloadSceneHandle.h"

namespace Halfday {

class PreloadSceneMainMenuFormStarter : public PreloadSceneHandle {
 public:
  void Start() override;
  std::string_view Name() const override { return "PreloadSceneMainMenuFormStarter"; }

 protected:
  void OnAllAssetsLoaded() override;

 private:
  Engine::Task<void> Steps();
};

class PreloadSceneMainMenu : public PreloadSceneHandle {
 public:
  void Start() override;
  std::string_view Name() const override { return "PreloadSceneMainMenu"; }

 protected:
  void OnAllAssetsLoaded() override;

 private:
  Engine::Task<void> Steps();
};

class PreloadSceneDownloadVideo : public PreloadSceneMainMenu {
 public:
  std::string_view Name() const override { return "PreloadSceneDownloadVideo"; }
};

namespace Detail {
// What both main-menu handles do when the menu's assets are in.
void MainMenuCompletion(std::size_t subscriptionCount);
}  // namespace Detail

}  // namespace Halfday
