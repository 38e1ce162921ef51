#include "core/loadinglayer/LoadingLayerComponents.h"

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
}

}  // namespace Halfday
