/*
 * Colours a text by the sign of a number and tests whether a screen point hits UI on a given
 * layer, using the current event system.
 */
#include "core/qor/GameUtils.h"

#include "engine/kernel/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace Qor {

void GameUtils::SetColorNumberString(Engine::Text& text, int value, Engine::Color increase, Engine::Color decrease) {
  if (value > 0)
    text.SetColor(increase);
  else if (value < 0)
    text.SetColor(decrease);
}

bool GameUtils::IsMouseOverUI(Engine::Vector2 screenPoint, int layer) {
  auto* events = Engine::EventSystem::Current();
  if (!events) return false;
  // Every hit is examined, not just the first, so an object on another layer does not hide a match
  // behind it.
  for (auto& hit : events->RaycastAll(screenPoint))
    if (hit.gameObject && hit.gameObject->Layer() == layer) return true;
  return false;
}

}  // namespace Qor
