/*
 * GameDialog is the one type registered here, in the global registry.
 */
#include "story/flow/FlowComponents.h"

#include "story/flow/GameDialog.h"

namespace Halfday {

void RegisterStoryFlowComponents() { Engine::ComponentRegistry::Global().Register<GameDialog>(); }

}  // namespace Halfday
