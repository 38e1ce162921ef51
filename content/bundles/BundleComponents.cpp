/*
 * Adds both bundle component types to the process-wide registry, so it has to run before scenes
 * that use them load.
 */
#include "content/bundles/BundleComponents.h"

#include "content/bundles/AddressableManager.h"
#include "content/bundles/PatchDownloadLayer.h"

namespace Halfday {

void RegisterBundleComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<AddressableManager>();
  registry.Register<PatchDownloadLayer>();
}

}  // namespace Halfday
