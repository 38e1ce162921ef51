/*
 * Adds the kit's component classes to the engine's global registry, in one function that holds no
 * state of its own. A new component class that scene data or templates should hold needs its
 * header above and a line in the list.
 */
#include "flowchart/graph/GraphRegistration.h"

#include "flowchart/graph/ConnectionLabel.h"
#include "flowchart/graph/ConnectionLabelRule.h"
#include "flowchart/graph/ConstantUpdateLines.h"
#include "flowchart/graph/ContextButtonItems.h"
#include "flowchart/graph/ContextConnectionItems.h"
#include "flowchart/graph/ContextLabelItems.h"
#include "flowchart/graph/ContextMenuManager.h"
#include "flowchart/graph/ContextTemplateItems.h"
#include "flowchart/graph/CustomScrollRect.h"
#include "flowchart/graph/DeserializationTemplates.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"
#include "flowchart/graph/PortMatchRule.h"
#include "flowchart/graph/TouchInputSource.h"
#include "flowchart/graph/Zoom.h"

namespace Halfday {

void RegisterFlowchartGraphComponents() {
  // Fetched by reference, so the calls below fill the shared registry and not a copy.
  auto& registry = Engine::ComponentRegistry::Global();
  // GraphManager::OnEnable makes this component itself when the scene has none; registering it
  // lets scene data supply one instead.
  registry.Register<Graph::PLXSystemManager>();
  registry.Register<Graph::GraphManager>();
  registry.Register<Graph::Node>();
  registry.Register<Graph::Port>();
  // Has no header of its own in the list above; its declaration arrives through one of the others.
  registry.Register<Graph::PortControlPoint>();
  registry.Register<Graph::PLXLineRenderer>();
  registry.Register<Graph::ConstantUpdateLines>();
  registry.Register<Graph::CustomScrollRect>();
  registry.Register<Graph::Zoom>();
  // Touch editing, its extensions and the context menu.
  registry.Register<Graph::TouchInputSource>();
  registry.Register<Graph::ConnectionLabel>();
  // The rules are registered one by one, as each is a separate component type that data may
  // choose.
  registry.Register<Graph::FixedLabelRule>();
  registry.Register<Graph::StartNodeIDRule>();
  registry.Register<Graph::StartPlusEndNodeIDsRule>();
  registry.Register<Graph::PortMatchRule>();
  registry.Register<Graph::ContextMenuManager>();
  registry.Register<Graph::AddNodeButtonItem>();
  registry.Register<Graph::DefaultConnectionWidthInputItem>();
  registry.Register<Graph::DefaultCurveStyleDropdownItem>();
  registry.Register<Graph::DuplicateNodeButtonItem>();
  registry.Register<Graph::EmptyContextItem>();
  registry.Register<Graph::RemoveElementsButtonItem>();
  registry.Register<Graph::SelectedElementLabelItem>();
  registry.Register<Graph::SetConnectionAnimationActiveToggleItem>();
  registry.Register<Graph::SetConnectionAnimationPointsSliderItem>();
  registry.Register<Graph::SetConnectionWidthInputItem>();
  registry.Register<Graph::SetCurveStyleDropdownItem>();
  registry.Register<Graph::SetElementsColorItem>();
  registry.Register<Graph::SetNodesAlignmentItem>();
  // GraphSerializer takes a pointer to this component when it builds nodes from a record, so a
  // scene can carry the templates for loading.
  registry.Register<Graph::DeserializationTemplates>();
}

}  // namespace Halfday
