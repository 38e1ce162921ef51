/*
 * Copies the keep-alive scene's roots once, on the first frame; an accessor must have woken by
 * then, or an error is logged and nothing is copied.
 */
#include "core/utils/FindDontDestroyOnLoad.h"

#include "core/utils/DontdestroyOnLoadAccessor.h"
#include "engine/kernel/Log.h"

namespace Halfday {

void FindDontDestroyOnLoad::FirstFrame() {
  auto accessor = DontdestroyOnLoadAccessor::Instance();
  if (!Engine::Alive(accessor)) {
    Engine::Log::Error("FindDontDestroyOnLoad on '{}' needs a DontdestroyOnLoadAccessor; none exists", Owner().Name());
    return;
  }
  _rootsFromDontDestroyOnLoad = accessor->GetAllRootsOfDontDestroyOnLoad();
}

}  // namespace Halfday
