// A connection's touch editing: selection by press, detaching the nearer end by dragging, and
// the hover colour.
#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/InputManager.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Halfday::Graph {

namespace {
// A colour change leaves the points alone, so a redraw is requested without recomputing the line.
void Redraw(const Connection& connection) {
  if (auto manager = connection.graphManager.lock()) manager->RequestLineRedraw();
}
}  // namespace

void Connection::OnPointerDown() {
  auto& selected = PLXSystemManager::SelectedElements();
  // The shared selection list decides the toggle, not the line's colour.
  if (std::find(selected.begin(), selected.end(), this) != selected.end()) Unselect();
  else Select();
  Redraw(*this);
}

void Connection::OnDrag() {
  // _dragStart lets one gesture detach only once; OnPointerUp arms it again.
  if (!_enableDrag || !_dragStart || !port0 || !port1) return;
  _dragStart = false;
  auto manager = graphManager.lock();
  InputManager* source = InputManager::Instance();
  Engine::Vector3 at = source && manager ? source->GetCanvasPointerPosition(*manager) : Engine::Vector3{};
  auto distance = [at](const Port& port) {
    Engine::Vector2 p = Engine::RectTransform::Of(port.Owner())->WorldPosition();
    return std::hypot(p.x - at.x, p.y - at.y);
  };
  // The farther port is kept: at distances of 30 to port0 and 120 to port1, port1 starts the new
  // drag. A tie also picks port1. The local shared pointer keeps the port alive through Remove.
  std::shared_ptr<Port> otherPort = distance(*port0) > distance(*port1) ? port0 : port1;
  // Handing the click to the port before Remove matters, since Remove clears the clicked element
  // only while it is still this connection.
  PLXSystemManager::ClickedElement() = otherPort.get();
  otherPort->OnPointerDown();
  otherPort->OnDrag();
  Remove();  // may end this connection: nothing of it is used after
}

void Connection::OnPointerUp() { _dragStart = true; }

void Connection::OnPointerHoverEnter() {
  if (!_enableHover) return;
  line.color = hoverColor;
  Redraw(*this);
}

void Connection::OnPointerHoverExit() {
  if (!_enableHover) return;
  auto& selected = PLXSystemManager::SelectedElements();
  // Hovering painted over the selected colour too, so the list tells which colour to bring back.
  line.color = std::find(selected.begin(), selected.end(), this) != selected.end() ? selectedColor : defaultColor;
  Redraw(*this);
}

}  // namespace Halfday::Graph
