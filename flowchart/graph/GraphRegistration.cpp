#include "flowchart/graph/GraphRegistration.h"

#include "flowchart/graph/ConstantUpdateLines.h"
#include "flowchart/graph/CustomScrollRect.h"
#include "flowchart/graph/DeserializationTemplates.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"
#include "flowchart/graph/Zoom.h"

namespace Halfday {

void RegisterFlowchartGraphComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<Graph::PLXSystemManager>();
  registry.Register<Graph::GraphManager>();
  registry.Register<Graph::Node>();
  registry.Register<Graph::Port>();
  registry.Register<Graph::PortControlPoint>();
  registry.Register<Graph::PLXLineRenderer>();
  registry.Register<Graph::ConstantUpdateLines>();
  registry.Register<Graph::CustomScrollRect>();
  registry.Register<Graph::Zoom>();
  registry.Register<Graph::DeserializationTemplates>();
}

}  // namespace Halfday
