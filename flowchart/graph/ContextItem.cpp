/*
 * Shared base of the menu items: finds and remembers the menu above an item, toggles the item's
 * object, and gives subclasses the selection as nodes or as owned connections.
 */
#include "flowchart/graph/ContextItem.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/ContextMenuManager.h"
#include "flowchart/graph/NodesAlignment.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"

namespace Halfday::Graph {

ContextMenuManager* ContextItem::ContextMenu() {
  if (_contextMenu && !_contextMenu->IsDestroyed()) return _contextMenu;
  auto menu = Owner().GetComponentInParent<ContextMenuManager>();
  _contextMenu = menu.get();
  return _contextMenu;
}

void ContextItem::Remove() { Engine::GameObject::Destroy(OwnerRef()); }

void ContextItem::Wake() { ContextMenu(); }

void ContextItem::Show(bool shown) {
  // Compares the object's own flag, so a repeated refresh with the same answer doesn't touch it.
  if (Owner().ActiveSelf() != shown) Owner().SetActive(shown);
}

std::vector<Node*> ContextItem::SelectedNodes() { return NodesAlignment::GetNodesFromSelected(); }

// The selection holds plain pointers, so the owning pointer is found by matching addresses among
// the connections of the first port. A connection without a first port is left out.
std::vector<std::shared_ptr<Connection>> ContextItem::SelectedConnections() {
  std::vector<std::shared_ptr<Connection>> out;
  for (ISelectable* element : PLXSystemManager::SelectedElements()) {
    auto* connection = dynamic_cast<Connection*>(element);
    if (!connection || !connection->port0) continue;
    for (const auto& listed : PLXSystemManager::ConnectionsOf(*connection->port0))
      if (listed.get() == connection) out.push_back(listed);
  }
  return out;
}

}  // namespace Halfday::Graph
