/*
 * Keeps the graph kit's shared state per runtime and finds the manager that holds the node and
 * connection lists. Changes to a list pass a duplicate or membership check, update the list with
 * its set or per-port index, and then raise a hub event. The lists need a live manager, while the
 * hub, selection and hook subscriptions are reached through State() without one. Clearing IsUpdate
 * asks for a hook run, which the current manager's next Update serves.
 */
#include "flowchart/graph/PLXSystemManager.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/Port.h"

#include "core/events/GamePlayEvents.h"
#include "engine/kernel/ListenerList.h"
#include "engine/kernel/PerRuntime.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>
#include <map>

namespace Halfday::Graph {

namespace {

// What lives once per Runtime, from first use to its teardown.
struct KitState {
  // A cache, not proof of a usable manager: Instance() checks that it is active on each call, and
  // OnDisable and OnDestroy clear it so that it does not dangle.
  PLXSystemManager* instance = nullptr;
  EventManager events;
  std::vector<ISelectable*> selected;
  IElement* clicked = nullptr;
  IElement* hover = nullptr;
  std::vector<GraphManager*> graphManagers;
  Engine::ListenerList<> hook{"graph update hook"};
  // Maps an owner to the id its hook subscription got, which RemoveFromUpdate needs to take it off
  // again.
  std::map<const void*, int> actions;
};

KitState& State() {
  static KitState detached;  // no runtime: nothing is kept beyond the call's use
  if (!Engine::Runtime::HasCurrent()) return detached;
  // The static holder is shared, but the state inside is looked up by the current runtime, so two
  // runtimes do not see each other's selection or manager.
  static Engine::PerRuntime<KitState> states;
  return states.Get(Engine::Runtime::Current());
}

}  // namespace

PLXSystemManager* PLXSystemManager::Instance() {
  KitState& s = State();
  if (s.instance && s.instance->IsActiveAndEnabled()) return s.instance;
  if (!Engine::Runtime::HasCurrent()) return nullptr;
  auto found = Engine::Runtime::Current().Scenes().FindFirst<PLXSystemManager>();
  // An inactive find is stored as null, so the next call searches again and can pick up a manager
  // enabled in the meantime.
  s.instance = found && found->IsActiveAndEnabled() ? found.get() : nullptr;
  return s.instance;
}

const std::vector<Node*>& PLXSystemManager::Nodes() {
  static const std::vector<Node*> none;
  PLXSystemManager* m = Instance();
  return m ? m->_nodes : none;
}

const std::vector<std::shared_ptr<Connection>>& PLXSystemManager::Connections() {
  static const std::vector<std::shared_ptr<Connection>> none;
  PLXSystemManager* m = Instance();
  return m ? m->_connections : none;
}

void PLXSystemManager::AddNodeToList(Node& node) {
  PLXSystemManager* m = Instance();
  // The set insert is both test and record: a node already listed fails it, so it gets neither a
  // second entry nor a second event.
  if (!m || !m->_nodeSet.insert(&node).second) return;
  m->_nodes.push_back(&node);
  PLXEvents().TriggerEvent(PLXEventType::NodeAdded, &node);
}

void PLXSystemManager::RemoveNodeFromList(Node& node) {
  PLXSystemManager* m = Instance();
  if (!m || !m->_nodeSet.erase(&node)) return;
  // The set held the node, and the two containers change together, so the find cannot miss and
  // hand end() to erase.
  m->_nodes.erase(std::find(m->_nodes.begin(), m->_nodes.end(), &node));
  PLXEvents().TriggerEvent(PLXEventType::NodeRemoved, &node);
}

void PLXSystemManager::AddConnectionToList(const std::shared_ptr<Connection>& connection) {
  if (!connection) return;
  PLXSystemManager* m = Instance();
  // Without a manager the connection is not stored, yet its event is still raised and its line
  // still updated below.
  if (m) {
    // A listed connection is in its first port's list (its ports are set before it is added).
    const auto& listed = connection->port0 ? ConnectionsOf(*connection->port0) : m->_connections;
    if (std::find(listed.begin(), listed.end(), connection) != listed.end()) return;
    m->_connections.push_back(connection);
    // Indexed right after the push, which gives each port's list the same order as the whole list.
    m->IndexConnection(connection);
  }
  PLXEvents().TriggerEvent(PLXEventType::ConnectionAdded, connection.get());
  connection->UpdateLine(false);
}

void PLXSystemManager::RemoveConnectionFromList(const std::shared_ptr<Connection>& connection) {
  PLXSystemManager* m = Instance();
  if (!m || !connection) return;
  auto it = std::find(m->_connections.begin(), m->_connections.end(), connection);
  if (it == m->_connections.end()) return;
  // The argument may refer to an element of _connections itself, which the erase shifts or
  // destroys, so only the copy is used from here on.
  std::shared_ptr<Connection> keep = connection;  // alive through its removal events
  m->_connections.erase(it);
  // Finds the entries through the connection's current ports, so these must still be the ones it
  // was indexed under.
  m->UnindexConnection(*keep);
  PLXEvents().TriggerEvent(PLXEventType::ConnectionRemoved, keep.get());
}

// The result refers to the live list, and removing a port's last connection destroys that list.
// Copy it before a loop that may add or remove connections.
const std::vector<std::shared_ptr<Connection>>& PLXSystemManager::ConnectionsOf(const Port& port) {
  static const std::vector<std::shared_ptr<Connection>> none;
  PLXSystemManager* m = Instance();
  if (!m) return none;
  auto it = m->_byPort.find(&port);
  return it == m->_byPort.end() ? none : it->second;
}

void PLXSystemManager::IndexConnection(const std::shared_ptr<Connection>& connection) {
  if (connection->port0) _byPort[connection->port0.get()].push_back(connection);
  // A connection with the same port at both ends is indexed once, so it counts once against that
  // port.
  if (connection->port1 && connection->port1 != connection->port0)
    _byPort[connection->port1.get()].push_back(connection);
}

void PLXSystemManager::UnindexConnection(const Connection& connection) {
  for (const Port* port : {connection.port0.get(), connection.port1.get()}) {
    auto it = port ? _byPort.find(port) : _byPort.end();
    if (it == _byPort.end()) continue;
    std::erase_if(it->second, [&connection](const auto& c) { return c.get() == &connection; });
    // Empty lists are dropped so that no key stays behind for a port without connections. For a
    // self-connection the second pass then finds no entry, or nothing left to erase in it.
    if (it->second.empty()) _byPort.erase(it);
  }
}

void PLXSystemManager::UpdateNodeList() {
  PLXSystemManager* m = Instance();
  if (!m || !Engine::Runtime::HasCurrent()) return;
  // Rebuilds the list from the active scene objects without raising NodeAdded or NodeRemoved; the
  // set is cleared too, or its old members would be refused below.
  m->_nodes.clear();
  m->_nodeSet.clear();
  Engine::Runtime::Current().Scenes().ForEachActiveObject([m](Engine::GameObject& o) {
    for (auto& node : o.GetComponents<Node>())
      if (node->IsActiveAndEnabled() && m->_nodeSet.insert(node.get()).second) m->_nodes.push_back(node.get());
    return true;
  });
}

EventManager& PLXSystemManager::PLXEvents() { return State().events; }
std::vector<ISelectable*>& PLXSystemManager::SelectedElements() { return State().selected; }
IElement*& PLXSystemManager::ClickedElement() { return State().clicked; }
IElement*& PLXSystemManager::HoverElement() { return State().hover; }
std::vector<GraphManager*>& PLXSystemManager::GraphManagers() { return State().graphManagers; }

void PLXSystemManager::AddToUpdate(const void* owner, std::function<void()> action) {
  KitState& s = State();
  // A second action for a known owner is dropped, not swapped in; call RemoveFromUpdate first to
  // replace one.
  if (s.actions.contains(owner)) return;
  s.actions[owner] = s.hook.Add(std::move(action));
}

void PLXSystemManager::RemoveFromUpdate(const void* owner) {
  KitState& s = State();
  auto it = s.actions.find(owner);
  if (it == s.actions.end()) return;
  s.hook.Remove(it->second);
  s.actions.erase(it);
}

void PLXSystemManager::ChangeIsUpdateLine() {
  if (PLXSystemManager* m = Instance()) m->IsUpdate = false;
}

void PLXSystemManager::RunUpdateHook() {
  // A subscriber that asks again while the hook runs gets the next frame's run, not a nested one.
  if (_running) {
    // Update sets the flag before it starts the hook, so clearing it here lasts until the next
    // Update and the request is not lost.
    IsUpdate = false;
    return;
  }
  _running = true;
  State().hook.Invoke();
  _running = false;
}

void PLXSystemManager::OnEnable() {
  KitState& s = State();
  s.selected.clear();
  PLXSystemManager* existing = Instance();
  // A different live manager keeps its place, and this one destroys its own object before it
  // subscribes to anything.
  if (existing && existing != this) {
    Engine::GameObject::Destroy(OwnerRef());
    return;
  }
  s.instance = this;
  UpdateNodeList();
  _disposables.Add(GamePlayEvents::UpdateLineRequest().Subscribe([this](Engine::Unit) { RunUpdateHook(); }));
}

void PLXSystemManager::FirstFrame() {
  if (State().instance != this) return;
  // Reads the size and the element afresh on each turn, so the loop holds up if UpdateLine makes
  // the list grow.
  for (std::size_t i = 0; i < _connections.size(); ++i) _connections[i]->UpdateLine(true);
}

void PLXSystemManager::Update() {
  if (IsUpdate || State().instance != this) return;
  // Must come before the hook runs: set afterwards, it would wipe out a request made by a
  // subscriber during the run.
  IsUpdate = true;
  RunUpdateHook();
}

void PLXSystemManager::OnDisable() {
  _disposables.Clear();
  if (State().instance == this) State().instance = nullptr;
}

void PLXSystemManager::OnDestroy() {
  // The comparison matters for a surplus manager, whose end must not unregister the current one.
  if (State().instance == this) State().instance = nullptr;
}

}  // namespace Halfday::Graph
