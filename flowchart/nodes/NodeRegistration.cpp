/*
 * Adds the five node component types to the global registry; it has to run before scene data that
 * names one of them is loaded.
 */
#include "flowchart/nodes/NodeRegistration.h"

#include "flowchart/nodes/GameTimelineVideoPlayer.h"
#include "flowchart/nodes/NodeMappingImage.h"
#include "flowchart/nodes/TimelineNodeController.h"
#include "flowchart/nodes/TimelineStateWatcher.h"
#include "flowchart/nodes/UpdatePortID.h"

namespace Halfday {

void RegisterFlowchartNodeComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<TimelineNodeController>();
  registry.Register<UpdatePortID>();
  registry.Register<TimelineStateWatcher>();
  registry.Register<NodeMappingImage>();
  registry.Register<GameTimelineVideoPlayer>();
}

}  // namespace Halfday
