/*
 * Registers the engine's own XR types first, then the loader rows and their list, the stereo
 * switch, the game-mode screen, the HUD and the startup component, all with the same global
 * registry.
 */
#include "devices/xr/XRComponents.h"

#include "devices/xr/UIGameModeController.h"
#include "devices/xr/UIXRLoaderController.h"
#include "devices/xr/XRLoaderContainer.h"
#include "devices/xr/XRScreenParts.h"
#include "devices/xr/XRStartup.h"
#include "engine/xr/XRManagerSettings.h"

namespace Halfday {

void RegisterXRComponents() {
  Engine::XR::RegisterXRComponents();
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<XRLoaderContainer>();
  registry.Register<UIXRLoaderConsole>();
  registry.Register<UIXRLoaderController>();
  registry.Register<UIGameModeController>();
  registry.Register<PlayerXRHUDController>();
  registry.Register<XRStartup>();
}

}  // namespace Halfday
