/*
 * Enters the HUD screens and their controllers into the global component registry, in one call
 * that scene loading depends on.
 */
#include "screens/hud/ApplicationDetail.h"
#include "screens/hud/SmallScreens.h"
#include "screens/hud/UIPlayerHUD.h"
#include "screens/hud/UIPlayerStatus.h"
#include "screens/hud/UIRelationship.h"

namespace Halfday {

void RegisterHudScreenComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<UIPlayerHUD>();
  registry.Register<PlayerHUDController>();
  registry.Register<UIPlayerStatus>();
  registry.Register<UIPlayerStatusController>();
  registry.Register<UIRelationship>();
  registry.Register<UIApplicationDetail>();
  registry.Register<ApplicationDetailPresenter>();
  // Of the types in SmallScreens.h only these two are registered; IUIContent and BaseUIContent are
  // bases without a component name.
  registry.Register<UIPlace>();
  registry.Register<UITimeline>();
}

}  // namespace Halfday
