#pragma once
// The scene's graph-kit manager: the global node and connection lists (connections are owned
// here: one taken off the list is gone), the shared selection, the event hub and the update
// hook. The hook runs on request only: once on the first frame, once on the frame after
// ChangeIsUpdateLine (however often it was asked), and at once on each UpdateLineRequest.
// A request made while the hook runs is served on the next frame instead of re-entering it.
//
// The shared state (selection, hub, hook, graph managers) lives once per Runtime, from its
// first use until the runtime's teardown.
//
// Each port's connections are also kept by port, in list order and in step with every add and
// remove, so a port's lookups cost its own connections, not the whole list's.
#include "flowchart/graph/EventManager.h"

#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Halfday::Graph {

class Connection;
class GraphManager;
class IElement;
class ISelectable;
class Node;
class Port;

class PLXSystemManager : public Engine::Component {
  HALFDAY_COMPONENT(PLXSystemManager, "Halfday.Graph.PLXSystemManager")

 public:
  // Set: the hook has run since the last request; a caller may set it to cancel a pending run.
  bool IsUpdate = false;

  // The stored manager, else the first live one in the scenes, else none.
  static PLXSystemManager* Instance();
  // The manager's node list; empty without a manager.
  static const std::vector<Node*>& Nodes();
  // The manager's connections; without a manager an empty list (a connection added then is
  // not kept).
  static const std::vector<std::shared_ptr<Connection>>& Connections();
  static void AddNodeToList(Node& node);
  static void RemoveNodeFromList(Node& node);
  static void AddConnectionToList(const std::shared_ptr<Connection>& connection);
  static void RemoveConnectionFromList(const std::shared_ptr<Connection>& connection);
  // The listed connections with `port` at either end, in list order; empty without a manager.
  static const std::vector<std::shared_ptr<Connection>>& ConnectionsOf(const Port& port);
  static void UpdateNodeList();

  static EventManager& PLXEvents();
  static std::vector<ISelectable*>& SelectedElements();
  static IElement*& ClickedElement();
  static IElement*& HoverElement();
  static std::vector<GraphManager*>& GraphManagers();

  // One subscription per owner; adding again for the same owner does nothing.
  static void AddToUpdate(const void* owner, std::function<void()> action);
  static void RemoveFromUpdate(const void* owner);
  static void ChangeIsUpdateLine();
  // Runs the hook now (what an UpdateLineRequest does).
  void RunUpdateHook();

 protected:
  void OnEnable() override;
  void FirstFrame() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void IndexConnection(const std::shared_ptr<Connection>& connection);
  void UnindexConnection(const Connection& connection);

  std::vector<Node*> _nodes;
  std::unordered_set<const Node*> _nodeSet;  // _nodes' members, for the add's duplicate check
  std::vector<std::shared_ptr<Connection>> _connections;
  std::unordered_map<const Port*, std::vector<std::shared_ptr<Connection>>> _byPort;
  Engine::DisposableList _disposables;
  bool _running = false;
};

}  // namespace Halfday::Graph
