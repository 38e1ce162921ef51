/*
 * Adds the debug panels' and canvases' component types to the global registry in a single call; a
 * new panel type needs its own line here before template files can use it.
 */
#include "debug/panels/StoryPanels.h"
#include "debug/panels/UIAchievementDebugController.h"
#include "debug/panels/UIDebugController.h"

namespace Halfday {

void RegisterDebugPanelComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<UIDebug>();
  registry.Register<UIDebugController>();
  registry.Register<DebugPanelTab>();
  registry.Register<DebugCharacterMonitor>();
  registry.Register<DebugRelationship>();
  registry.Register<DebugStatus>();
  registry.Register<DebugSaveSlot>();
  registry.Register<UIAchievementDebugController>();
}

}  // namespace Halfday
