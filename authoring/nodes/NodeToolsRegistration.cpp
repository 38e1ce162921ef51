/*
 * Hands the four authoring components to the global registry; scene data that places one of them
 * needs this call to have run first.
 */
#include "authoring/nodes/NodeToolsRegistration.h"

#include "authoring/nodes/CreateNodeConnection.h"
#include "authoring/nodes/NodeTools.h"
#include "authoring/nodes/RectAutoBounds.h"

namespace Halfday {

void RegisterNodeToolComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<NodeTools>();
  registry.Register<NodeUpdatePort>();
  registry.Register<CreateNodeConnection>();
  registry.Register<RectAutoBounds>();
}

}  // namespace Halfday
