/*
 * Menu items that act on the selection through a button press. Each looks up its control in Wake,
 * adds a click listener in OnEnable and takes it off in OnDisable, so the stored listener ids also
 * tell whether an item is bound. The menu calls OnChangeSelection, where an item decides whether
 * to show itself; a press then reads the selection afresh from PLXSystemManager or its helpers.
 * Adding and duplicating nodes go through the GraphManager found by way of the menu, and do
 * nothing without one.
 */
#include "flowchart/graph/ContextButtonItems.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/ContextMenuManager.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/NodesAlignment.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"
#include "flowchart/graph/SelectionWalk.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <map>

namespace Halfday::Graph {

namespace {
// Resets the id to -1 even when the button is gone, because the OnEnable methods bind only while
// the id is negative; a leftover id would keep the item from binding again.
void Unbind(const Engine::Ref<Engine::Button>& button, int& listener) {
  if (button && listener >= 0) button->onClick.RemoveListener(listener);
  listener = -1;
}
}  // namespace

void AddNodeButtonItem::DescribeFields(Engine::FieldList<AddNodeButtonItem>& f) { f.Add("node", &AddNodeButtonItem::node); }

void AddNodeButtonItem::Wake() {
  ContextItem::Wake();
  _button = GetComponent<Engine::Button>();
}

void AddNodeButtonItem::OnEnable() {
  if (_button && _listener < 0) _listener = _button->onClick.AddListener([this] { AddNode(); });
}

void AddNodeButtonItem::OnDisable() { Unbind(_button, _listener); }

// The new node starts at the template's own world position with z set to 0. Returns nullptr when
// there is no menu, manager or template, and whatever InstantiateNode gave otherwise.
Node* AddNodeButtonItem::AddNode() {
  ContextMenuManager* menu = ContextMenu();
  GraphManager* manager = menu ? menu->GraphManager() : nullptr;
  if (!manager || !node) return nullptr;
  Engine::Vector2 at = node->Rect().WorldPosition();
  Node* added = manager->InstantiateNode(*node, {at.x, at.y, 0});
  // Clearing the selection first leaves the added node as the only one selected.
  manager->UnselectAllElements();
  if (added) added->Select();
  return added;
}

void DuplicateNodeButtonItem::Wake() {
  ContextItem::Wake();
  _button = GetComponent<Engine::Button>();
}

void DuplicateNodeButtonItem::OnEnable() {
  if (_button && _listener < 0) _listener = _button->onClick.AddListener([this] { Duplicate(); });
}

void DuplicateNodeButtonItem::OnDisable() { Unbind(_button, _listener); }

// A selection of connections alone hides this item, since only nodes start a copy.
void DuplicateNodeButtonItem::OnChangeSelection() { Show(!SelectedNodes().empty()); }

// Works in two passes over the selection: the first copies nodes and records which new port stands
// for which old one, the second uses that record to rebuild the connections between them.
void DuplicateNodeButtonItem::Duplicate() {
  ContextMenuManager* menu = ContextMenu();
  GraphManager* manager = menu ? menu->GraphManager() : nullptr;
  if (!manager) return;
  std::map<const Port*, Port*> pairs;
  ForEachSelected(SelectionOrder::LastToFirst, [&](ISelectable& element) {
    auto* node = dynamic_cast<Node*>(&element);
    if (!node || node->IsDestroyed()) return;
    Engine::Vector2 at = node->Rect().WorldPosition();
    // A node at (100, 50) gets its copy at (110, 60), so the two don't cover each other.
    Node* copy = manager->InstantiateNode(*node, {at.x + 10, at.y + 10, 0});
    if (!copy) return;
    // Ports are paired by index up to the shorter list: with three ports on the node and two on
    // the copy, the third has no pair and its connections are not duplicated.
    for (std::size_t i = 0; i < node->ports.size() && i < copy->ports.size(); ++i) pairs[node->ports[i]] = copy->ports[i];
  });
  // This has to wait until every node is copied, because a connection's two ends may lie on nodes
  // visited at different times. A connection with one end on an unselected node finds no pair for
  // that port and is skipped.
  ForEachSelected(SelectionOrder::LastToFirst, [&](ISelectable& element) {
    auto* connection = dynamic_cast<Connection*>(&element);
    if (!connection) return;
    auto first = pairs.find(connection->port0.get()), second = pairs.find(connection->port1.get());
    if (first != pairs.end() && second != pairs.end()) first->second->ConnectTo(*second->second, *connection);
  });
  // Refreshes the items at once instead of waiting for the end of the frame.
  if (menu) menu->RefreshNow();
}

void RemoveElementsButtonItem::Wake() {
  ContextItem::Wake();
  _button = GetComponent<Engine::Button>();
}

void RemoveElementsButtonItem::OnEnable() {
  if (_button && _listener < 0) _listener = _button->onClick.AddListener([this] { RemoveSelected(); });
}

void RemoveElementsButtonItem::OnDisable() { Unbind(_button, _listener); }

void RemoveElementsButtonItem::OnChangeSelection() { Show(!PLXSystemManager::SelectedElements().empty()); }

void RemoveElementsButtonItem::RemoveSelected() {
  ForEachSelected(SelectionOrder::LastToFirst, [](ISelectable& element) {
    // Selected objects are seen as ISelectable, so removal needs a cast across to IElement; those
    // that don't implement it are passed over.
    if (auto* removable = dynamic_cast<IElement*>(&element)) removable->Remove();
  });
}

void SetElementsColorItem::Wake() {
  ContextItem::Wake();
  // With fewer than two children there is no panel, the button list stays empty and the other
  // methods have nothing to bind.
  const auto& children = Owner().Children();
  _colorsPanel = children.size() > 1 ? children[1] : nullptr;
  _colorButtons.clear();
  if (_colorsPanel)
    for (const auto& child : _colorsPanel->Children())
      if (auto button = child->GetComponent<Engine::Button>()) _colorButtons.push_back(button);
}

void SetElementsColorItem::OnEnable() {
  // A filled list means the buttons are already bound; binding again would make one press set the
  // colour twice.
  if (!_listeners.empty()) return;
  for (const auto& button : _colorButtons) {
    // The listener is stored in the button's own event, so holding a strong reference there would
    // make the button keep itself alive.
    std::weak_ptr<Engine::Button> weak = button;
    _listeners.push_back(button->onClick.AddListener([this, weak] {
      auto pressed = weak.lock();
      auto image = pressed ? pressed->GetComponent<Engine::Image>() : nullptr;
      // The colour is read at the press, so a later change to the button's image takes effect
      // without binding again.
      if (image) SetColor(image->GetColor());
    }));
  }
}

void SetElementsColorItem::OnDisable() {
  // Entry i of the listeners belongs to button i, as OnEnable pushed them in that order.
  for (std::size_t i = 0; i < _listeners.size() && i < _colorButtons.size(); ++i)
    _colorButtons[i]->onClick.RemoveListener(_listeners[i]);
  _listeners.clear();
}

void SetElementsColorItem::OnChangeSelection() { Show(!PLXSystemManager::SelectedElements().empty()); }

// Colours the selected elements that are IGraphElement and skips the rest, then asks for a single
// line redraw after the loop. The colours are set even when no manager is found.
void SetElementsColorItem::SetColor(Engine::Color color) {
  for (ISelectable* element : PLXSystemManager::SelectedElements())
    if (auto* graphElement = dynamic_cast<IGraphElement*>(element)) graphElement->SetElementColor(color);
  ContextMenuManager* menu = ContextMenu();
  if (GraphManager* manager = menu ? menu->GraphManager() : nullptr) manager->RequestLineRedraw();
}

void SetNodesAlignmentItem::DescribeFields(Engine::FieldList<SetNodesAlignmentItem>& f) {
  f.Add("alignVertical", &SetNodesAlignmentItem::alignVertical);
  f.Add("distributeEvenCenterVertical", &SetNodesAlignmentItem::distributeEvenCenterVertical);
  f.Add("distributeEvenSpaceVertical", &SetNodesAlignmentItem::distributeEvenSpaceVertical);
  f.Add("alignHorizontal", &SetNodesAlignmentItem::alignHorizontal);
  f.Add("distributeEvenCenterHorizontal", &SetNodesAlignmentItem::distributeEvenCenterHorizontal);
  f.Add("distributeEvenSpaceHorizontal", &SetNodesAlignmentItem::distributeEvenSpaceHorizontal);
}

// The order here is a contract: OnEnable pairs index i with operation i, and _listeners uses the
// same index. Reordering one list alone would make buttons run the wrong alignment.
std::array<Engine::Ref<Engine::Button>*, 6> SetNodesAlignmentItem::Buttons() {
  return {&alignVertical,   &distributeEvenCenterVertical,   &distributeEvenSpaceVertical,
          &alignHorizontal, &distributeEvenCenterHorizontal, &distributeEvenSpaceHorizontal};
}

void SetNodesAlignmentItem::Wake() {
  ContextItem::Wake();
  _nodesList.clear();
}

void SetNodesAlignmentItem::OnEnable() {
  using Operation = void (*)(const std::vector<Node*>&);
  static constexpr std::array<Operation, 6> operations{
      NodesAlignment::AlignVertical,   NodesAlignment::DistributeEvenCenterVertical,
      NodesAlignment::DistributeEvenSpaceVertical, NodesAlignment::AlignHorizontal,
      NodesAlignment::DistributeEvenCenterHorizontal, NodesAlignment::DistributeEvenSpaceHorizontal};
  auto buttons = Buttons();
  // Unassigned buttons are skipped, so scene data may fill in only some of the six. The nodes are
  // fetched when the button is pressed, not taken from _nodesList.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (*buttons[i] && _listeners[i] < 0)
      _listeners[i] = (*buttons[i])->onClick.AddListener([op = operations[i]] { op(NodesAlignment::GetNodesFromSelected()); });
}

void SetNodesAlignmentItem::OnDisable() {
  auto buttons = Buttons();
  for (std::size_t i = 0; i < buttons.size(); ++i) Unbind(*buttons[i], _listeners[i]);
}

void SetNodesAlignmentItem::OnChangeSelection() {
  _nodesList = SelectedNodes();
  Show(_nodesList.size() > 1);
}

}  // namespace Halfday::Graph
