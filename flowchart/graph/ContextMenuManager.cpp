/*
 * Refreshes the context menu's items when the selection changes. Wake gathers the items beneath
 * the menu once; select and unselect events then lead to RequestRefresh, which waits for the end
 * of the frame and calls OnChangeSelection on each item still alive. RefreshNow skips the wait for
 * callers that need the items updated immediately.
 */
#include "flowchart/graph/ContextMenuManager.h"

#include "flowchart/graph/ContextItem.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/PLXSystemManager.h"

#include "engine/kernel/Routine.h"

namespace Halfday::Graph {

namespace {
// Goes depth first, parent before children, which is also the order of refreshing. An inactive
// object is skipped with its whole subtree, so an item must be active and enabled at Wake to be
// listed.
void Collect(const Engine::GameObject& object, std::vector<std::weak_ptr<Engine::Component>>& out) {
  if (!object.ActiveInHierarchy()) return;
  for (const auto& component : object.Components())
    if (dynamic_cast<IContextItem*>(component.get()) && component->Enabled()) out.push_back(component);
  for (const auto& child : object.Children()) Collect(*child, out);
}
}  // namespace

void ContextMenuManager::DescribeFields(Engine::FieldList<ContextMenuManager>& f) {
  f.AddProperty<Engine::Ref<Graph::GraphManager>>(
      "_graphManager", [](const ContextMenuManager& m) { return m._graphManager.lock(); },
      [](ContextMenuManager& m, Engine::Ref<Graph::GraphManager> g) { m._graphManager = g; });
}

Graph::GraphManager* ContextMenuManager::GraphManager() {
  if (auto stored = _graphManager.lock()) return stored.get();
  auto found = Owner().GetComponentInParent<Graph::GraphManager>();
  _graphManager = found;
  return found.get();
}

std::vector<IContextItem*> ContextMenuManager::ContextItems() const {
  std::vector<IContextItem*> items;
  for (const auto& weak : _contextItemList)
    if (auto component = weak.lock(); component && !component->IsDestroyed())
      items.push_back(dynamic_cast<IContextItem*>(component.get()));
  return items;
}

void ContextMenuManager::Wake() {
  GraphManager();
  _contextItemList.clear();
  Collect(Owner(), _contextItemList);
}

void ContextMenuManager::OnEnable() {
  if (_listening) return;
  auto& hub = PLXSystemManager::PLXEvents();
  _listeners[0] = hub.StartListening(PLXEventType::OnElementSelected, [this](IElement* e) { UpdateContextMenu(e); });
  _listeners[1] = hub.StartListening(PLXEventType::OnElementUnselected, [this](IElement* e) { UpdateContextMenu(e); });
  _listening = true;
}

// Brings the items in line with the selection before any event has arrived.
void ContextMenuManager::FirstFrame() { RequestRefresh(); }

void ContextMenuManager::OnDisable() {
  if (_listening) {
    auto& hub = PLXSystemManager::PLXEvents();
    hub.StopListening(PLXEventType::OnElementSelected, _listeners[0]);
    hub.StopListening(PLXEventType::OnElementUnselected, _listeners[1]);
    _listening = false;
  }
  _refreshPending = false;  // its routine stops with the object; a new one is asked for again
}

void ContextMenuManager::UpdateContextMenu(IElement*) { RequestRefresh(); }

void ContextMenuManager::RequestRefresh() {
  // Many events in one frame share one refresh: unselecting three elements and selecting another
  // raises four requests, and the last three return here.
  if (_refreshPending || !Owner().ActiveInHierarchy()) return;
  _refreshPending = true;
  // The menu is passed as a parameter, not captured: a coroutine copies its parameters into its
  // frame, while captures would vanish with the temporary lambda before the routine resumes.
  StartRoutine([](ContextMenuManager* self) -> Engine::Routine {
    co_await Engine::WaitEndOfFrame{};
    // Cleared before the refresh so that a selection change made by an item can ask for another
    // one.
    self->_refreshPending = false;
    self->RefreshNow();
  }(this));
}

void ContextMenuManager::RefreshNow() {
  for (IContextItem* item : ContextItems()) item->OnChangeSelection();
}

}  // namespace Halfday::Graph
