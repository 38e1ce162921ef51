/*
 * Creates, shapes, selects and removes the links between ports. Creation clones a template, orders
 * the two ends by polarity, enters the result in the system manager's list and then computes its
 * line, which needs the ports and the graph to be set by then. The line comes from the positions
 * of the ports and control points at that moment, so a port moved within its graph needs another
 * UpdateLine. Selection is kept in a list shared with other elements, and removal clears the
 * shared pointers to the connection before its last reference goes.
 */
#include "flowchart/graph/Connection.h"

#include "flowchart/graph/ConnectionLabel.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/LineUtils.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/PLXUtility.h"
#include "flowchart/graph/Port.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <utility>

namespace Halfday::Graph {

namespace {

// True when the second port must become port0. In with Out, All with Out and In with All are
// swapped; equal polarities such as In with In keep the caller's order.
bool Swapped(PolarityType first, PolarityType second) {
  if (second == PolarityType::Out) return first != PolarityType::Out;
  if (second == PolarityType::All) return first == PolarityType::In;
  return false;
}

std::string NodeName(const Port& port) { return port.node ? port.node->Owner().Name() : "null"; }

}  // namespace

const std::string& Connection::SID() {
  if (_sID.empty()) _sID = PLXUtility::GenerateSID();
  return _sID;
}

// Finds the shared pointer that owns this object by searching port0's connections, or the whole
// list when there is no port0. Null for a connection not in the list, such as a template or a
// fresh clone.
std::shared_ptr<Connection> Connection::Self() const {
  const auto& listed = port0 ? PLXSystemManager::ConnectionsOf(*port0) : PLXSystemManager::Connections();
  for (auto& c : listed)
    if (c.get() == this) return c;
  return nullptr;
}

// a's connections are in list order, so the first match is the list's first.
std::shared_ptr<Connection> Connection::GetConnection(const Port& a, const Port& b) {
  // Both orders are compared, because creation may have swapped the ends.
  for (auto& c : PLXSystemManager::ConnectionsOf(a))
    if ((c->port0.get() == &a && c->port1.get() == &b) || (c->port0.get() == &b && c->port1.get() == &a)) return c;
  return nullptr;
}

std::shared_ptr<Connection> Connection::NewConnection(Port& port0, Port& port1) {
  if (!port0.graphManager) return nullptr;
  // Works on a copy of the manager's template, and gives null when port0 belongs to no graph.
  Connection copy = port0.graphManager->newConnectionTemplate;
  return NewConnection(port0, port1, copy);
}

std::shared_ptr<Connection> Connection::NewConnection(Port& port0, Port& port1, const Connection& connectionTemplate) {
  GraphManager* manager = port0.graphManager;
  if (auto existing = GetConnection(port0, port1)) {
    if (!manager || !manager->replaceConnectionByReverse) return existing;
    // The old connection goes first, so that the pair never has two entries in the list.
    existing->Remove();
  }
  auto connection = connectionTemplate.Clone();
  // Both ports must already be owned by shared pointers, as the connection shares ownership of
  // them.
  auto first = std::static_pointer_cast<Port>(port0.shared_from_this());
  auto second = std::static_pointer_cast<Port>(port1.shared_from_this());
  if (Swapped(port0.Polarity(), port1.Polarity())) std::swap(first, second);
  connection->port0 = first;
  connection->port1 = second;
  if (manager) connection->graphManager = std::static_pointer_cast<GraphManager>(manager->shared_from_this());
  PLXSystemManager::AddConnectionToList(connection);
  // The line and the ID are set before the event, so listeners to OnConnectionCreated find them
  // ready.
  connection->UpdateLine(true);
  connection->SetID("Connection (" + NodeName(port0) + " - " + NodeName(port1) + ")");
  PLXSystemManager::PLXEvents().TriggerEvent(PLXEventType::OnConnectionCreated, connection.get());
  return connection;
}

// Leaves the line as it was unless the graph is alive and both ports have control points.
void Connection::UpdateLine(bool updatePortsIcons) {
  auto manager = graphManager.lock();
  if (!manager || !port0 || !port1 || !port0->controlPoint || !port1->controlPoint) return;
  auto at = [](const Engine::Affine2D& world) {
    // Applying the matrix to the origin yields the object's position; z is dropped, as the line is
    // flat.
    Engine::Vector2 p = world.Apply({0, 0});
    return Engine::Vector3{p.x, p.y, 0};
  };
  // A port's control point is its child: its matrix is one step below the port's, by the same
  // steps a resolve of its own chain takes, so the port's chain is walked once.
  auto ends = [&at](const Port& port) {
    const auto resolved = Engine::RectTransform::ResolveOf(port.Owner());
    const Engine::GameObject& point = port.controlPoint->Owner();
    const Engine::Affine2D pointWorld = point.Parent() == &port.Owner()
                                            ? Engine::RectTransform::ResolveStep(point, &resolved, true).world
                                            : Engine::RectTransform::ResolveOf(point).world;
    return std::pair{at(resolved.world), at(pointWorld)};
  };
  const auto [start, startControl] = ends(*port0);
  const auto [end, endControl] = ends(*port1);
  // The curve's order: each control point stands next to its own port, so the end's pair is
  // reversed.
  Engine::Vector3 four[4] = {start, startControl, endControl, end};
  LineUtils::FourPoints points;
  for (int i = 0; i < 4; ++i) {
    Engine::Vector3 p = manager->WorldToLine(four[i]);
    points[static_cast<std::size_t>(i)] = {p.x, p.y};
  }
  auto path = line.drawMode != DrawMode::Straight
                  ? LineUtils::ConvertLinePointsByDrawMode(points, curveStyle, line.drawMode)
                  : LineUtils::ConvertLinePointsToCurve(points, curveStyle);
  // On an overlay canvas the points are screen positions: they keep the content's matrix of
  // this moment, so a fill after the content moved still draws them on their ports.
  if (manager->lineRenderer && manager->CanvasRenderMode() == Engine::Canvas::RenderMode::ScreenSpaceOverlay)
    line.SetPoints(std::move(path), manager->lineRenderer->ContentWorld());
  else line.SetPoints(std::move(path));
  if (updatePortsIcons) {
    port0->UpdateIcon();
    port1->UpdateIcon();
  }
  // Comes last because the label is placed on the middle of the points just set.
  if (label && !label->IsDestroyed()) label->UpdateLabel(line);
}

std::shared_ptr<Connection> Connection::Clone() const {
  auto copy = std::make_shared<Connection>();
  copy->selectedColor = selectedColor;
  copy->hoverColor = hoverColor;
  copy->defaultColor = defaultColor;
  copy->curveStyle = curveStyle;
  copy->line = line;
  // The line is copied for its look only; its points belong to the source's ports.
  copy->line.SetPoints({});
  copy->line.color = defaultColor;
  // The _sID is left empty, so SID() generates a new one on first use.
  copy->_id = _id;
  copy->_enableDrag = _enableDrag;
  copy->_enableHover = _enableHover;
  copy->_enableSelect = _enableSelect;
  copy->_disableClick = _disableClick;
  return copy;
}

void Connection::Select() {
  if (!_enableSelect) return;
  // The colour is set before the membership test, so selecting again restores it without a second
  // entry or event.
  line.color = selectedColor;
  auto& selected = PLXSystemManager::SelectedElements();
  if (std::find(selected.begin(), selected.end(), this) != selected.end()) return;
  selected.push_back(this);
  PLXSystemManager::PLXEvents().TriggerEvent(PLXEventType::OnElementSelected, this);
}

void Connection::Unselect() {
  if (!_enableSelect) return;
  line.color = defaultColor;
  auto& selected = PLXSystemManager::SelectedElements();
  auto it = std::find(selected.begin(), selected.end(), this);
  if (it == selected.end()) return;
  selected.erase(it);
  PLXSystemManager::PLXEvents().TriggerEvent(PLXEventType::OnElementUnselected, this);
}

// Takes the connection out of the list and the selection, then destroys its label. The ports stay
// set, so listeners to OnConnectionRemoved can still read both ends.
void Connection::Remove() {
  auto self = Self();
  std::shared_ptr<Connection> keep = self;  // the list held the last reference
  Unselect();
  if (self) PLXSystemManager::RemoveConnectionFromList(self);
  if (port0) port0->UpdateIcon();
  if (port1) port1->UpdateIcon();
  // These are plain pointers that keep nothing alive, so they would dangle once the connection is
  // gone.
  if (PLXSystemManager::ClickedElement() == this) PLXSystemManager::ClickedElement() = nullptr;
  if (PLXSystemManager::HoverElement() == this) PLXSystemManager::HoverElement() = nullptr;
  if (label) Engine::GameObject::Destroy(label->OwnerRef());
  PLXSystemManager::PLXEvents().TriggerEvent(PLXEventType::OnConnectionRemoved, this);
}

}  // namespace Halfday::Graph
