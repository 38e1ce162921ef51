/*
 * Adds this overlay's component type to the global component registry.
 */
#include "debug/showall/UIShowAllUIDebug.h"

namespace Halfday {

void RegisterShowAllDebugComponents() { Engine::ComponentRegistry::Global().Register<UIShowAllUIDebug>(); }

}  // namespace Halfday
