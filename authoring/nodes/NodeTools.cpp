/*
 * Applies one action to the nodes of the running flowchart by finding, on each node's object, the
 * controller or port component that does the work. Both classes walk the same copied list and keep
 * no state of their own, so an operation sees the nodes present when it starts.
 */
#include "authoring/nodes/NodeTools.h"

#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/nodes/TimelineNodeController.h"
#include "flowchart/nodes/UpdatePortID.h"

#include "engine/kernel/Log.h"

#include <vector>

namespace Halfday {

namespace {

// The kit's list may change while a node acts (a node shown registers itself): walk a copy.
std::vector<Graph::Node*> Nodes() { return Graph::PLXSystemManager::Nodes(); }

}  // namespace

void NodeTools::DescribeFields(Engine::FieldList<NodeTools>& f) {
  // The quoted names are what scene data binds to, and some differ from the methods:
  // "ShowAllNodes" reaches ShowAll, because the method ShowAllNodes takes an argument.
  f.AddOperation("ShowAllNodes", &NodeTools::ShowAll)
      .AddOperation("HideAllNodes", &NodeTools::HideAll)
      .AddOperation("UnlockAllNodes", &NodeTools::UnlockAllNodes)
      .AddOperation("UpdatePort", &NodeTools::UpdatePort);
}

void NodeTools::ShowAllNodes(bool show) {
  for (auto* node : Nodes())
    if (auto controller = node->Owner().GetComponent<TimelineNodeController>()) controller->ActiveChild(show);
}

void NodeTools::UnlockAllNodes() {
  for (auto* node : Nodes()) {
    if (auto controller = node->Owner().GetComponent<TimelineNodeController>()) {
      controller->ActiveChild(true);
      controller->UpdateNodeStatus();
    }
  }
}

void NodeTools::UpdatePort() {
  for (auto* node : Nodes())
    if (auto port = node->Owner().GetComponent<UpdatePortID>()) port->UpdatePort();
}

void NodeUpdatePort::DescribeFields(Engine::FieldList<NodeUpdatePort>& f) {
  f.AddOperation("NodeUpdatePort", &NodeUpdatePort::UpdatePorts);
}

void NodeUpdatePort::UpdatePorts() {
  for (auto* node : Nodes()) {
    // Unlike NodeTools::UpdatePort, this names the nodes it passes over, and the walk goes on
    // after them.
    if (auto port = node->Owner().GetComponent<UpdatePortID>()) port->UpdatePort();
    else Engine::Log::Info("not contain updateportid " + node->Owner().Name());
  }
}

}  // namespace Halfday
