/*
 * Makes the overlay component known to the global registry, by type.
 */
#include "debug/showall/UIShowAllUI.h"

namespace Halfday {

void RegisterShowAllDebugComponents() { Engine::ComponentRegistry::Global().Register<UIShowAllUI>(); }

}  // namespace Halfday
