/*
 * Adds the front-end screens to the global component registry, one call per concrete type.
 */
#include "screens/frontend/FrontEndRegistration.h"

#include "screens/frontend/UIPolicy.h"
#include "screens/frontend/UIProgressVideo.h"
#include "screens/frontend/UISelectResolution.h"
#include "screens/frontend/UISelectResolutionConfirm.h"

namespace Halfday {

void RegisterFrontEndScreenComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  // UIPolicyLinks has no entry, being just the shared base of the two policy screens.
  registry.Register<UIPolicy>();
  registry.Register<UIPolicyFirst>();
  registry.Register<UISelectResolution>();
  registry.Register<UISelectResolutionConfirm>();
  registry.Register<UIProgressVideo>();
}

}  // namespace Halfday
