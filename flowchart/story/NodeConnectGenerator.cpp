/*
 * Builds the connections of a flowchart from route tables. A run merges the tables into one
 * ordered list, caches the live nodes by id, updates each routed node's state, connects sources to
 * followers and then recomputes the lines. The later steps find their nodes through the cache and
 * their routes through the merged list, so both must be filled first. Connecting and line work
 * pause between frames on large charts, and objects may vanish during a pause, so nodes, ports and
 * the graph are checked again afterwards.
 */
#include "flowchart/story/NodeConnectGenerator.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"
#include "flowchart/nodes/TimelineNodeController.h"

#include "engine/kernel/Await.h"

#include <unordered_set>

namespace Halfday {

using Engine::Alive;

namespace {

TimelineNodeController* ControllerOf(Graph::Node& node) {
  auto controller = node.Owner().GetComponentInParent<TimelineNodeController>();
  return controller.get();
}

}  // namespace

void NodeConnectGenerator::DescribeFields(Engine::FieldList<NodeConnectGenerator>& f) {
  f.Add("_prologueConnection", &NodeConnectGenerator::_prologueConnection)
      .Add("_teyraConnection", &NodeConnectGenerator::_teyraConnection)
      .Add("_volmarinConnection", &NodeConnectGenerator::_volmarinConnection)
      .Add("_endprologueNodeConnection", &NodeConnectGenerator::_endprologueNodeConnection)
      .Add("_ossicNodeConnection", &NodeConnectGenerator::_ossicNodeConnection)
      .Add("_mainNodeConnection", &NodeConnectGenerator::_mainNodeConnection)
      .Add("_mirevaNodeConnection", &NodeConnectGenerator::_mirevaNodeConnection)
      .Add("_daskaNodeConnection", &NodeConnectGenerator::_daskaNodeConnection)
      .Add("_checkpointNodeConnection", &NodeConnectGenerator::_checkpointNodeConnection)
      .Add("_graphManager", &NodeConnectGenerator::_graphManager)
      .Add("_lineColor", &NodeConnectGenerator::_lineColor);
}

const std::vector<std::string>* NodeConnectGenerator::Followers(const std::string& id) const {
  auto it = _mergedIndex.find(id);
  return it == _mergedIndex.end() ? nullptr : _merged[it->second].second;
}

Engine::Task<void> NodeConnectGenerator::UpdateNodeConnection() {
  if (_isUpdate) co_return;
  _isUpdate = true;
  // Held so the end below runs even when the object goes meanwhile.
  auto self = std::static_pointer_cast<NodeConnectGenerator>(shared_from_this());
  // A failure is kept until the redraw request and the reset of _isUpdate have run; a flag left
  // true would make every later run return at its first line.
  std::exception_ptr failure;
  try {
    MergeAllConnections();
    // Rebuilt for each run, because FindNode refills the cache only when it is empty and would
    // miss nodes registered since the last build.
    BuildNodeCache();
    UpdateNodeStatus();
    auto connect = UpdateNode();
    co_await connect;
    auto retake = UpdateLine();
    co_await retake;
    auto lastStage = Engine::Yield(Engine::Timing::LastPostLateUpdate);
    co_await lastStage;
  } catch (...) {
    failure = std::current_exception();
  }
  Graph::PLXSystemManager::ChangeIsUpdateLine();
  self->_isUpdate = false;
  if (failure) std::rethrow_exception(failure);
}

void NodeConnectGenerator::MergeAllConnections() {
  ClearMergeConnection();
  for (const RouteTable* table : {&_prologueConnection, &_teyraConnection, &_volmarinConnection,
                                  &_endprologueNodeConnection, &_ossicNodeConnection, &_mainNodeConnection,
                                  &_mirevaNodeConnection, &_daskaNodeConnection, &_checkpointNodeConnection})
    MergeConnectionDictionary(*table);
}

void NodeConnectGenerator::MergeConnectionDictionary(const RouteTable& table) {
  // The index stores the position the entry is about to take: with two keys merged, a new one gets
  // 2 and is appended there. A key already present fails the insert and leaves both containers
  // alone. The list is stored by address, so the route tables must not be changed while the merged
  // map is in use.
  for (const auto& [key, followers] : table)
    if (_mergedIndex.emplace(key, _merged.size()).second) _merged.emplace_back(key, &followers);
}

void NodeConnectGenerator::ClearMergeConnection() {
  _merged.clear();
  _mergedIndex.clear();
}

void NodeConnectGenerator::BuildNodeCache() {
  _nodeCache.clear();
  for (Graph::Node* node : Graph::PLXSystemManager::Nodes()) {
    if (!Alive(node) || node->ID().empty()) continue;
    // The first node with an id wins, as emplace ignores later ones. Weak pointers keep the cache
    // from prolonging a node's life.
    _nodeCache.emplace(node->ID(), std::static_pointer_cast<Graph::Node>(node->shared_from_this()));
  }
}

// Null for an empty or unknown id and for a node that has since gone, so callers must test the
// result.
Graph::Node* NodeConnectGenerator::FindNode(const std::string& id) {
  if (id.empty()) return nullptr;
  if (_nodeCache.empty()) BuildNodeCache();
  auto it = _nodeCache.find(id);
  if (it == _nodeCache.end()) return nullptr;
  auto node = it->second.lock();
  return Alive(node) ? node.get() : nullptr;
}

void NodeConnectGenerator::UpdateNodeStatus() {
  // A scene can be a key and also a follower of several others; this set lets its controller
  // update once per call.
  std::unordered_set<const Graph::Node*> handled;
  const TimelineNodeController::WatchedNames watched = TimelineNodeController::WatchedNow();
  auto update = [&](const std::string& id) {
    Graph::Node* node = FindNode(id);
    if (!node || !handled.insert(node).second) return;
    if (auto* controller = ControllerOf(*node)) controller->UpdateNodeStatus(watched);
  };
  for (const auto& [key, followers] : _merged) {
    update(key);
    for (const auto& id : *followers) update(id);
  }
}

// Uses the port order of the node lists: entry 1 of the source is its out port, entry 0 of the
// target its in port. Nothing is changed when either is missing or dead.
void NodeConnectGenerator::Connect(Graph::Node& source, Graph::Node& target, Graph::GraphManager& graph,
                                   const std::string& id) const {
  Graph::Port* out = source.ports.size() > 1 ? source.ports[1] : nullptr;
  Graph::Port* in = target.ports.empty() ? nullptr : target.ports[0];
  if (!Alive(out) || !Alive(in)) return;
  source.graphManager = target.graphManager = &graph;
  out->graphManager = in->graphManager = &graph;
  auto connection = Graph::Connection::NewConnection(*out, *in);
  if (!connection) return;
  connection->SetID(id);
  ApplyConnectionStyle(connection.get());
  // Inert from the start: the highlight connects after UpdateLine has run.
  connection->SetEnableSelect(false);
  connection->SetDisableClick(true);
}

Engine::Task<void> NodeConnectGenerator::UpdateNode() {
  auto self = shared_from_this();  // held through the frames a large chart takes
  std::size_t made = 0;
  _spread = false;
  for (std::size_t k = 0; k < _merged.size(); ++k) {
    // The budget is tested between sources, not between followers, so one source's routes stay in
    // one frame: with 399 counted, a source with three followers brings the count to 402 before
    // the pause.
    if (made >= ConnectionsPerFrame) {
      auto frame = Engine::NextFrame();
      co_await frame;
      // The held pointer keeps the memory valid, but the component may have been destroyed during
      // the wait.
      if (IsDestroyed()) co_return;
      made = 0;
      _spread = true;
    }
    // Looked up again after a pause: the nodes or the graph may have gone meanwhile.
    Graph::GraphManager* graph = ResolveGraphManager();
    // Without a graph the rest of the routes are left unconnected; the run still goes on to
    // UpdateLine.
    if (!graph) co_return;
    const auto& [key, followers] = _merged[k];
    Graph::Node* source = FindNode(key);
    if (!source || source->ports.size() < 2) continue;
    for (const auto& id : *followers) {
      Graph::Node* target = FindNode(id);
      if (!target || target->ports.empty()) continue;
      Connect(*source, *target, *graph, key + "-" + id);
      ++made;
    }
  }
}

Engine::Task<void> NodeConnectGenerator::UpdateLine() {
  auto self = shared_from_this();  // held through the frames a large chart takes
  Graph::GraphManager* graph = ResolveGraphManager();
  // A copy: recomputing a line touches neither list, but a port's icon update may.
  const auto connections = graph ? graph->localConnections : Graph::PLXSystemManager::Connections();
  for (std::size_t i = 0; i < connections.size(); ++i) {
    // A chart connected over frames takes its lines again from the next one: its last frame of
    // routes has the fill of all its lines to bear.
    if (i % LinesPerFrame == 0 && (i > 0 || _spread)) {
      // With 1200 connections and no earlier pause, the waits come at i = 500 and i = 1000; after
      // a spread build there is one at i = 0 too.
      auto frame = Engine::NextFrame();
      co_await frame;
      if (IsDestroyed()) co_return;
    }
    const auto& connection = connections[i];
    // A port may have gone between the frames of a large chart.
    if (!connection || !Alive(connection->port0) || !Alive(connection->port1)) continue;
    // The list can hold connections that Connect did not make, so the inert flags are set here as
    // well.
    connection->SetEnableSelect(false);
    connection->SetDisableClick(true);
    connection->UpdateLine(true);
  }
}

// Reads the merged map without filling it, so an id not merged yet does nothing. With showNodeIn
// false the source is still shown, but its followers are switched off and no connection is made.
void NodeConnectGenerator::CreateConnectionById(const std::string& id, bool showNodeIn) {
  const std::vector<std::string>* followers = Followers(id);
  Graph::GraphManager* graph = ResolveGraphManager();
  if (!followers || !graph) return;
  Graph::Node* source = FindNode(id);
  if (!source) return;
  // A hidden node's ports are switched off and out of its list: shown first, they are back.
  if (auto* controller = ControllerOf(*source)) controller->ActiveChild(true);
  if (source->ports.size() < 2) return;
  for (const auto& next : *followers) {
    Graph::Node* target = FindNode(next);
    if (!target) continue;
    if (auto* controller = ControllerOf(*target)) controller->ActiveChild(showNodeIn);
    // Shown just now, its ports have joined its list.
    if (target->ports.empty()) continue;
    if (showNodeIn) Connect(*source, *target, *graph, id + "-" + next);
  }
}

// The assigned manager comes first, then the first live registered one; null when there is
// neither.
Graph::GraphManager* NodeConnectGenerator::ResolveGraphManager() const {
  if (Alive(_graphManager)) return _graphManager.get();
  const auto& managers = Graph::PLXSystemManager::GraphManagers();
  for (Graph::GraphManager* manager : managers)
    if (Alive(manager)) return manager;
  return nullptr;
}

void NodeConnectGenerator::ApplyConnectionStyle(Graph::Connection* connection) const {
  if (connection) _lineColor.ApplyTo(*connection);
}

}  // namespace Halfday
