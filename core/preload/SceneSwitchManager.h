#pragma once
// Three transitions other components call: into play, back to the main menu, and the reload of
// play after a language change (which shows a fader of its own before the gameplay one).
#include "core/singletons/MonoSingleton.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"

namespace Halfday {

class SceneSwitchManager : public MonoSingleton<SceneSwitchManager> {
  HALFDAY_COMPONENT(SceneSwitchManager, "Halfday::SceneSwitchManager")

 public:
  // Returns at once; the gameplay handle runs on.
  void ToGamePlay();
  // Complete when the handle has been started, not when it completes.
  Engine::Task<void> ToMainMenu();
  Engine::Task<void> ReloadGamePlay();
};

}  // namespace Halfday
