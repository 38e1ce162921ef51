#include "flowchart/graph/PLXSystemManager.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/Node.h"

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
  PLXSystemManager* instance = nullptr;
  EventManager events;
  std::vector<ISelectable*> selected;
  IElement* clicked = nullptr;
  IElement* hover = nullptr;
  std::vector<GraphManager*> graphManagers;
  Engine::ListenerList<> hook{"graph update hook"};
  std::map<const void*, int> actions;
};

KitState& State() {
  static KitState detached;  // no runtime: nothing is kept beyond the call's use
  if (!Engine::Runtime::HasCurrent()) return detached;
  static Engine::PerRuntime<KitState> states;
  return states.Get(Engine::Runtime::Current());
}

template <typename T>
bool Contains(const std::vector<T>& list, const T& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

PLXSystemManager* PLXSystemManager::Instance() {
  KitState& s = State();
  if (s.instance && s.instance->IsActiveAndEnabled()) return s.instance;
  if (!Engine::Runtime::HasCurrent()) return nullptr;
  auto found = Engine::Runtime::Current().Scenes().FindFirst<PLXSystemManager>();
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
  if (!m || Contains(m->_nodes, &node)) return;
  m->_nodes.push_back(&node);
  PLXEvents().TriggerEvent(PLXEventType::NodeAdded, &node);
}

void PLXSystemManager::RemoveNodeFromList(Node& node) {
  PLXSystemManager* m = Instance();
  if (!m) return;
  auto it = std::find(m->_nodes.begin(), m->_nodes.end(), &node);
  if (it == m->_nodes.end()) return;
  m->_nodes.erase(it);
  PLXEvents().TriggerEvent(PLXEventType::NodeRemoved, &node);
}

void PLXSystemManager::AddConnectionToList(const std::shared_ptr<Connection>& connection) {
  if (!connection) return;
  PLXSystemManager* m = Instance();
  if (m) {
    if (Contains(m->_connections, connection)) return;
    m->_connections.push_back(connection);
  }
  PLXEvents().TriggerEvent(PLXEventType::ConnectionAdded, connection.get());
  connection->UpdateLine(false);
}

void PLXSystemManager::RemoveConnectionFromList(const std::shared_ptr<Connection>& connection) {
  PLXSystemManager* m = Instance();
  if (!m || !connection) return;
  auto it = std::find(m->_connections.begin(), m->_connections.end(), connection);
  if (it == m->_connections.end()) return;
  std::shared_ptr<Connection> keep = connection;  // alive through its removal events
  m->_connections.erase(it);
  PLXEvents().TriggerEvent(PLXEventType::ConnectionRemoved, keep.get());
}

void PLXSystemManager::UpdateNodeList() {
  PLXSystemManager* m = Instance();
  if (!m || !Engine::Runtime::HasCurrent()) return;
  m->_nodes.clear();
  Engine::Runtime::Current().Scenes().ForEachActiveObject([m](Engine::GameObject& o) {
    for (auto& node : o.GetComponents<Node>())
      if (node->IsActiveAndEnabled()) m->_nodes.push_back(node.get());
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
  for (std::size_t i = 0; i < _connections.size(); ++i) _connections[i]->UpdateLine(true);
}

void PLXSystemManager::Update() {
  if (IsUpdate || State().instance != this) return;
  IsUpdate = true;
  RunUpdateHook();
}

void PLXSystemManager::OnDisable() {
  _disposables.Clear();
  if (State().instance == this) State().instance = nullptr;
}

void PLXSystemManager::OnDestroy() {
  if (State().instance == this) State().instance = nullptr;
}

}  // namespace Halfday::Graph
