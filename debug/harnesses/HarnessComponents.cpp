/*
 * Adds both harness types to the global component registry, where scene data can find them by
 * name.
 */
#include "debug/harnesses/HarnessComponents.h"

#include "debug/harnesses/TestTimeline.h"
#include "debug/harnesses/TestVideo.h"

namespace Halfday {

void RegisterHarnessComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<TestTimeline>();
  registry.Register<TestVideo>();
}

}  // namespace Halfday
