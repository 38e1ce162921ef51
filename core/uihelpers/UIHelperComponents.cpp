/*
 * Adds four component types to the global component registry in one call, so that start-up code
 * need not include each component's header.
 */
#include "core/uihelpers/UIHelperComponents.h"

#include "core/uihelpers/GridScala.h"
#include "core/uihelpers/SliderColorChanger.h"
#include "core/uihelpers/SpriteAtlasManager.h"
#include "core/uihelpers/TiledBackgroundFollowsScroll.h"

namespace Halfday {

void RegisterScreenHelperComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<GridScala>();
  registry.Register<SliderColorChanger>();
  registry.Register<TiledBackgroundFollowsScroll>();
  registry.Register<SpriteAtlasManager>();
}

}  // namespace Halfday
