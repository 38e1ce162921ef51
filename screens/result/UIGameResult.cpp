/*
 * Clears the four status texts through the null-tolerant Write and registers the result screen's
 * component types.
 */
#include "screens/result/UIGameResult.h"

#include "screens/result/CharacterUIContent.h"
#include "screens/result/GameResultController.h"

namespace Halfday {

void UIGameResult::ResetStatusText() {
  // The temporary gains, HP and money texts are left as they are.
  for (auto* text : {&_brainTxt, &_bodyTxt, &_heartTxt, &_senseTxt}) Write(*text, "");
}

void RegisterResultScreenComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<UIGameResult>();
  registry.Register<UIDayResult>();
  registry.Register<GameResultController>();
  registry.Register<CharacterUIContent>();
  registry.Register<CharacterUIContentController>();
}

}  // namespace Halfday
