/*
 * Adds three table component types to the global registry in one call, sparing callers the table
 * headers.
 */
#include "flowchart/tables/TableRegistration.h"

#include "flowchart/tables/NodeTables.h"
#include "flowchart/tables/TimelineSaveSlot.h"

namespace Halfday {

void RegisterFlowchartTableComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<NodeCollection>();
  registry.Register<TimelineCollection>();
  registry.Register<TimelineSaveSlot>();
}

}  // namespace Halfday
