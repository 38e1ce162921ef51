/*
 * Adds the overlays, popups and example screens to the global component registry, one entry per
 * concrete type; TextSimplePopup needs its own although it derives from SimplePopup.
 */
#include "core/loadinglayer/LoadingLayerComponents.h"

#include "core/loadinglayer/ExampleScreens.h"
#include "core/loadinglayer/LoadScreenIngameLayer.h"
#include "core/loadinglayer/LoadingScreen.h"
#include "core/loadinglayer/SimplePopup.h"

namespace Halfday {

void RegisterLoadingLayerComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<LoadScreenIngameLayer>();
  registry.Register<LoadingScreen>();
  registry.Register<SimplePopup>();
  registry.Register<TextSimplePopup>();
  registry.Register<EXUI>();
  registry.Register<ExCanvas>();
  registry.Register<EXPopup>();
}

}  // namespace Halfday
