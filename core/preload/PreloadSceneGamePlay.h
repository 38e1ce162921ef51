#pragma once
// Into play: the gameplay scene for the device mode ("Gameplay2D" for Mobile2D, "GameplayVR"
// otherwise) and the interface assets; and the reload of play after a language change, which
// loads "ReloadGamePlay" alone and then goes into play again.
#include "core/preload/PreloadSceneHandle.h"

namespace Halfday {

class PreloadSceneGamePlay : public PreloadSceneHandle {
 public:
  void Start() override;
  std::string_view Name() const override { return "PreloadSceneGamePlay"; }
  void OnSceneLoadCompleted();

 private:
  Engine::Task<void> Steps();
};

// Completes through the gameplay handle it starts.
class PreloadReloadSceneGamePlay : public PreloadSceneHandle {
 public:
  void Start() override;
  std::string_view Name() const override { return "PreloadReloadSceneGamePlay"; }

 private:
  Engine::Task<void> Steps();
};

}  // namespace Halfday
