/*
 * Enters three component types in the global component registry, one line each.
 */
#include "flowchart/timeline/TimelineRegistration.h"

#include "flowchart/timeline/TimelineInstance.h"
#include "flowchart/timeline/TimelineNodeCharacterEvent.h"
#include "flowchart/timeline/TimelineNodeHolder.h"

namespace Halfday {

void RegisterFlowchartTimelineComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<TimelineInstance>();
  registry.Register<TimelineNodeCharacterEvent>();
  registry.Register<TimelineNodeHolder>();
}

}  // namespace Halfday
