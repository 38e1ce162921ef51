/*
 * Each wake reconfigures the current manager, so with the desktop one the last component's list
 * wins.
 */
#include "engine/xr/XRManagerSettings.h"

#include "engine/xr/XRManager.h"

namespace Engine::XR {

void XRManagerSettings::Wake() { XRManager::Current().ConfigureLoaders(loaders); }

void RegisterXRComponents() { ComponentRegistry::Global().Register<XRManagerSettings>(); }

}  // namespace Engine::XR
