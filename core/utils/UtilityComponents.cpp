/*
 * Hands the utility component types to the global registry, one Register call per type. A new
 * utility component needs its own call here before scene data can place it.
 */
#include "core/utils/UtilityComponents.h"

#include "core/utils/DontDestroyOnLoad.h"
#include "core/utils/DontdestroyOnLoadAccessor.h"
#include "core/utils/FindDontDestroyOnLoad.h"
#include "core/utils/ObservableTimeCount.h"
#include "core/utils/StaticCoroutine.h"

namespace Halfday {

void RegisterUtilityComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<DontDestroyOnLoad>();
  registry.Register<DontdestroyOnLoadAccessor>();
  registry.Register<FindDontDestroyOnLoad>();
  registry.Register<ObservableTimeCount>();
  registry.Register<StaticCoroutine>();
}

}  // namespace Halfday
