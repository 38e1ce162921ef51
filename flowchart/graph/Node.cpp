/*
 * Ties a graph node to its UI object and to the shared lists of the system manager. Waking finds
 * the graph manager among the parents and prepares a hidden outline; enabling and disabling then
 * add the node to the manager's list and take it out. Selection lives in the manager's list rather
 * than in a flag on the node, and the outline follows it. Queries about connections and line
 * updates go through the ports.
 */
#include "flowchart/graph/Node.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/PLXUtility.h"
#include "flowchart/graph/Port.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Halfday::Graph {

void Node::DescribeFields(Engine::FieldList<Node>& f) {
  f.Add("_id", &Node::_id);
  f.Add("enableSelfConnection", &Node::enableSelfConnection);
  f.Add("_enableDrag", &Node::_enableDrag);
  f.Add("_enableHover", &Node::_enableHover);
  f.Add("_enableSelect", &Node::_enableSelect);
  f.Add("_disableClick", &Node::_disableClick);
  f.Add("outlineSelectedColor", &Node::outlineSelectedColor);
  f.Add("outlineHoverColor", &Node::outlineHoverColor);
}

// Makes the id on first use if none is set yet, so a caller gets a generated one even before Wake
// has run.
const std::string& Node::SID() {
  if (_sID.empty()) _sID = PLXUtility::GenerateSID();
  return _sID;
}

// May be nullptr; the colour methods check for that, and reading then gives a default colour.
Engine::Image* Node::GetImage() const { return GetComponent<Engine::Image>().get(); }

Engine::RectTransform& Node::Rect() const { return *Engine::RectTransform::Ensure(Owner()); }

Engine::Color Node::ElementColor() const {
  Engine::Image* image = GetImage();
  return image ? image->GetColor() : Engine::Color{};
}

void Node::SetElementColor(Engine::Color color) {
  if (Engine::Image* image = GetImage()) image->SetColor(color);
}

void Node::Wake() {
  _sID = PLXUtility::GenerateSID();
  if (auto manager = Owner().GetComponentInParent<GraphManager>()) graphManager = manager.get();
  // An outline already on the object is reused, so a second one is not stacked on it. It starts
  // disabled because nothing is selected yet.
  auto outline = GetComponent<Engine::Outline>();
  if (!outline) outline = Owner().AddComponent<Engine::Outline>();
  _outline = outline.get();
  if (_outline) {
    _outline->effectColor = outlineSelectedColor;
    _outline->effectDistance = {3, -3};
    _outline->SetEnabled(false);
  }
  // The object's name stands in only when the id was emptied, since the field starts as "node".
  if (_id.empty()) _id = Owner().Name();
}

void Node::OnEnable() {
  if (Engine::Image* image = GetImage()) defaultColor = image->GetColor();
  PLXSystemManager::AddNodeToList(*this);
}

void Node::OnDisable() {
  Unselect();
  PLXSystemManager::RemoveNodeFromList(*this);
}

// Repeats the cleanup of OnDisable, which does no harm to the selection: Unselect raises its event
// only for a node still in the list. The clicked and hovered pointers are raw, so they are cleared
// here or they would dangle.
void Node::OnDestroy() {
  Unselect();
  PLXSystemManager::RemoveNodeFromList(*this);
  if (PLXSystemManager::ClickedElement() == this) PLXSystemManager::ClickedElement() = nullptr;
  if (PLXSystemManager::HoverElement() == this) PLXSystemManager::HoverElement() = nullptr;
}

void Node::Remove() { Engine::GameObject::Destroy(OwnerRef()); }

bool Node::IsSelected() const {
  auto& selected = PLXSystemManager::SelectedElements();
  return std::find(selected.begin(), selected.end(), this) != selected.end();
}

void Node::Select() {
  if (!_enableSelect) return;
  // The outline is set before the early return, so selecting a selected node again restores the
  // selection colour after a hover.
  if (_outline) {
    _outline->effectColor = outlineSelectedColor;
    _outline->SetEnabled(true);
  }
  if (IsSelected()) return;
  // The list changes before the event is raised, so listeners already find the node in it.
  PLXSystemManager::SelectedElements().push_back(this);
  PLXSystemManager::PLXEvents().TriggerEvent(PLXEventType::OnElementSelected, this);
}

void Node::Unselect() {
  if (!_enableSelect) return;
  if (_outline) _outline->SetEnabled(false);
  // Also guards the erase below, which must not be given the end iterator.
  if (!IsSelected()) return;
  auto& selected = PLXSystemManager::SelectedElements();
  selected.erase(std::find(selected.begin(), selected.end(), this));
  PLXSystemManager::PLXEvents().TriggerEvent(PLXEventType::OnElementUnselected, this);
}

void Node::UpdateConnectionsLine() {
  for (Port* port : ports)
    for (auto& connection : port->Connections()) connection->UpdateLine(true);
}

std::vector<Node*> Node::GetConnectedNodes() const {
  std::vector<Node*> out;
  for (Port* port : ports)
    for (Node* node : port->GetConnectedNodes()) out.push_back(node);
  return out;
}

// The polarity is compared with this node's own ports, not with the ports at the far end.
std::vector<Node*> Node::GetNodesConnectedToPolarity(PolarityType polarity) const {
  std::vector<Node*> out;
  for (Port* port : ports)
    if (port->Polarity() == polarity)
      for (Node* node : port->GetConnectedNodes()) out.push_back(node);
  return out;
}

}  // namespace Halfday::Graph
