/*
 * Hands four component types to the global component registry in one call, so a caller needs none
 * of the component headers to make the story flowchart's types known.
 */
#include "flowchart/story/StoryRegistration.h"

#include "flowchart/story/NodeConnectGenerator.h"
#include "flowchart/story/NodeConnectionController.h"
#include "flowchart/story/NodeHightlightConnection.h"
#include "flowchart/story/TimelineStory.h"

namespace Halfday {

void RegisterFlowchartStoryComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<TimelineStory>();
  registry.Register<NodeConnectGenerator>();
  registry.Register<NodeConnectionController>();
  registry.Register<NodeHightlightConnection>();
}

}  // namespace Halfday
