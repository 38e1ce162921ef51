/*
 * While enabled beneath a GraphManager, keeps a callback registered with PLXSystemManager, under
 * this component as key, that updates every connection's line.
 */
#include "flowchart/graph/ConstantUpdateLines.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/PLXSystemManager.h"

namespace Halfday::Graph {

void ConstantUpdateLines::OnEnable() {
  auto manager = Owner().GetComponentInParent<GraphManager>();
  graphManager = manager.get();
  // With no manager above, nothing is registered and the lines are left alone.
  if (!graphManager) return;
  PLXSystemManager::AddToUpdate(this, [] {
    auto connections = PLXSystemManager::Connections();
    for (auto& connection : connections) connection->UpdateLine(true);
  });
}

void ConstantUpdateLines::OnDisable() { PLXSystemManager::RemoveFromUpdate(this); }

}  // namespace Halfday::Graph
