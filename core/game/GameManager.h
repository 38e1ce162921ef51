#pragma once
// The small global of the game's mode: the current scene, the mode the flowchart was opened
// in, a requested new game plus, and the one place where the voice language reaches the
// localization system (the interface locale) and the dialogue system. From its first frame it
// follows GamePlayEvents::OnAudioLanguageChanged; the subtitle language does not reach it.
#include "core/keys/Enums.h"
#include "core/singletons/MonoSingleton.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Subject.h"

#include <map>
#include <string>

namespace Halfday {

class GameManager : public MonoSingleton<GameManager> {
  HALFDAY_COMPONENT(GameManager, "Halfday::GameManager")

 public:
  std::map<int, std::string> ActorDict;  // nothing fills or reads it
  SceneEnum CurrentScene = SceneEnum::MainMenu;
  Halfday::TimelineMode TimelineMode = Halfday::TimelineMode::GameTimeline;
  bool RequestNewGamePlus = false;
  // Raised after each language switch.
  Engine::Subject<Engine::Unit> OnLanguageChanged{"GameManager.OnLanguageChanged"};

  // Sets CurrentScene and publishes it on OnSceneChanged, also when it is unchanged.
  static void SwitchScene(SceneEnum sceneEnum);

  // Selects the available locale at the language's index, sets the dialogue language to the
  // language's code ("en", "th", "zh-hans", "zh-hant"), then raises OnLanguageChanged. A value
  // that is no language, or has no locale, is logged and changes nothing.
  void SwitchLanguage(LanguageEnum languageEnum);

 protected:
  void FirstFrame() override;
};

// Registers GameManager with the component registry, so scene data can place it.
void RegisterGameComponents();

}  // namespace Halfday
