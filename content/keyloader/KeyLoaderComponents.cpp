/*
 * Adds AssetLoaderManager to the global component registry, the only type registered here.
 */
#include "content/keyloader/KeyLoaderComponents.h"

#include "content/keyloader/AssetLoaderManager.h"

namespace Halfday {

void RegisterKeyLoaderComponents() { Engine::ComponentRegistry::Global().Register<AssetLoaderManager>(); }

}  // namespace Halfday
