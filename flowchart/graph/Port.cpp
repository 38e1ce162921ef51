/*
 * Implements a node's connection port and the control point that shapes its lines. Enabling a port
 * registers it with its parent node, takes over that node's graph manager and creates any missing
 * icon or control point child. A port keeps no connection list of its own: its queries read the
 * system manager's per-port index. Moving the port or its control point asks the node to refresh
 * its lines, and destroying the port removes its connections and clears shared pointers to it.
 */
#include "flowchart/graph/Port.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/PLXUtility.h"

#include "engine/kernel/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFieldCodecs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Halfday::Graph {

using Engine::Vector3;

Vector3 PortControlPoint::Position() const {
  Engine::Vector2 p = Engine::RectTransform::Ensure(Owner())->WorldPosition();
  return {p.x, p.y, 0};
}

void PortControlPoint::SetPosition(Vector3 world) {
  auto rect = Engine::RectTransform::Ensure(Owner());
  Engine::RectTransform* parent = rect->ParentRectTransform();
  Engine::Vector2 local{world.x, world.y};
  // Converts x and y into the parent's space. Without a parent rect they are used as they are, and
  // z is passed through unconverted in both cases.
  if (parent) parent->ScreenPointToLocal({world.x, world.y}, local);
  SetLocalPosition({local.x, local.y, world.z});
}

Vector3 PortControlPoint::LocalPosition() const {
  Engine::Vector2 p = Engine::RectTransform::Ensure(Owner())->LocalPivotPosition();
  return {p.x, p.y, Owner().LocalTransform().LocalPosition.z};
}

// The control point is centred on the port (anchors at its pivot), so its anchored position is
// its local position.
void PortControlPoint::SetLocalPosition(Vector3 local) {
  auto rect = Engine::RectTransform::Ensure(Owner());
  // Shifts the anchored position by the missing distance, which does not depend on where the
  // anchors are. With anchored x 10, local x 30 and target 50, the new anchored x is 30.
  rect->SetAnchoredPosition(rect->AnchoredPosition() +
                            (Engine::Vector2{local.x, local.y} - rect->LocalPivotPosition()));
  Owner().LocalTransform().LocalPosition.z = local.z;
}

void Port::DescribeFields(Engine::FieldList<Port>& f) {
  f.Add("_id", &Port::_id);
  f.AddProperty<int>(
      "_polarity", [](const Port& p) { return static_cast<int>(p._polarity); },
      [](Port& p, int v) {
        // Rejected before the cast, so scene data cannot put a value outside the three polarities
        // into the enum.
        if (v < 0 || v > 2) throw Engine::SceneDataError("_polarity: expected 0 (in), 1 (out) or 2 (all)");
        p._polarity = static_cast<PolarityType>(v);
      });
  f.Add("maxConnections", &Port::maxConnections);
  f.Add("iconUnconnected", &Port::iconUnconnected);
  f.Add("iconConnected", &Port::iconConnected);
  f.Add("iconColorDefault", &Port::iconColorDefault);
  f.Add("iconColorHover", &Port::iconColorHover);
  f.Add("iconColorSelected", &Port::iconColorSelected);
  f.Add("iconColorConnected", &Port::iconColorConnected);
  f.Add("_disableClick", &Port::_disableClick);
}

const std::string& Port::SID() {
  // Covers a call made before Wake; Wake then replaces the id, so do not hold on to one read that
  // early.
  if (_sID.empty()) _sID = PLXUtility::GenerateSID();
  return _sID;
}

Engine::Color Port::ElementColor() const { return image ? image->GetColor() : Engine::Color{}; }

void Port::SetElementColor(Engine::Color color) {
  if (image) image->SetColor(color);
}

void Port::Wake() {
  Graphic::Wake();
  // _sID is not among the described fields, so it is drawn anew at each wake, unlike _id.
  _sID = PLXUtility::GenerateSID();
}

void Port::AttachToNode() {
  auto found = Owner().GetComponentInParent<Node>();
  node = found.get();
  // The search keeps the port listed once, however often it is attached.
  if (node && std::find(node->ports.begin(), node->ports.end(), this) == node->ports.end()) node->ports.push_back(this);
}

void Port::OnEnable() {
  Graphic::OnEnable();
  AttachToNode();
  // Taken from the node at this moment; a manager given to the node later is not picked up here.
  graphManager = node ? node->graphManager : nullptr;
  auto icon = Owner().GetComponentInChildren<Engine::Image>();
  if (!icon) {
    auto child = Engine::GameObject::Create("Image", OwnerRef());
    auto rect = Engine::RectTransform::Ensure(*child);
    rect->SetSizeDelta({20, 20});
    icon = child->AddComponent<Engine::Image>();
    icon->SetRaycastTarget(false);
  }
  image = icon.get();
  auto point = Owner().GetComponentInChildren<PortControlPoint>();
  if (!point) {
    auto child = Engine::GameObject::Create("Control Point", OwnerRef());
    Engine::RectTransform::Ensure(*child)->SetSizeDelta({0, 0});
    point = child->AddComponent<PortControlPoint>();
    // Set ahead of the call below, which would otherwise find no control point to move. 50 at 180
    // degrees puts it at about (-50, 0), to the left of the port.
    controlPoint = point.get();
    SetControlPointDistanceAngle(50, 180);
  }
  controlPoint = point.get();
}

void Port::FirstFrame() {
  // The object's name serves as id when the scene data gives none.
  if (_id.empty()) _id = Owner().Name();
  UpdateIcon();
  // Layout places the nodes after this frame's start: the lines are taken again once it has.
  StartRoutine([](Port* self) -> Engine::Routine {
    // The port comes in as a parameter rather than a capture: a parameter is copied into the
    // coroutine's frame, while captures would die with the lambda before the routine resumes.
    co_await Engine::WaitEndOfFrame{};
    co_await Engine::WaitNextFrame{};
    for (auto& connection : self->Connections()) connection->UpdateLine(true);
  }(this));
}

void Port::OnDisable() {
  Graphic::OnDisable();
  // Looks the node up again, so the removal below works on the node the port sits under now. It
  // may list the port for a moment, and the erase takes it off.
  AttachToNode();
  if (node) node->ports.erase(std::remove(node->ports.begin(), node->ports.end(), this), node->ports.end());
}

void Port::OnDestroy() {
  // A port destroyed while pressed (a wire point dissolved under the finger) must not leave
  // its ghost line drawing in the renderer.
  if (graphManager && graphManager->lineRenderer) graphManager->lineRenderer->OnPopulateMeshRemoveListener(this);
  // Done while the port's members are still intact, since the removal reads its connections and
  // refreshes its icon.
  RemoveAllConnections();
  // The shared slots hold raw pointers, so a destroyed port left in one would be used by the
  // pointer's next drag or hover.
  if (PLXSystemManager::ClickedElement() == this) PLXSystemManager::ClickedElement() = nullptr;
  if (PLXSystemManager::HoverElement() == this) PLXSystemManager::HoverElement() = nullptr;
  Graphic::OnDestroy();
}

void Port::Remove() { Engine::GameObject::Destroy(OwnerRef()); }

// Returns a copy, so callers may remove connections while looping over it. The counting and
// filtering methods read the index directly to spare that copy.
std::vector<std::shared_ptr<Connection>> Port::Connections() const { return PLXSystemManager::ConnectionsOf(*this); }

int Port::ConnectionsCount() const { return static_cast<int>(PLXSystemManager::ConnectionsOf(*this).size()); }

// A limit of 0 means unlimited. With a limit of 2, one connection leaves room and two do not.
bool Port::HasSpots() const { return maxConnections == 0 || ConnectionsCount() < maxConnections; }

std::vector<std::shared_ptr<Connection>> Port::GetOutConnections() const {
  std::vector<std::shared_ptr<Connection>> out;
  // Outgoing means this port is port0. A self-connection therefore shows up both here and in
  // GetInConnections.
  for (auto& c : PLXSystemManager::ConnectionsOf(*this))
    if (c->port0.get() == this) out.push_back(c);
  return out;
}

std::vector<std::shared_ptr<Connection>> Port::GetInConnections() const {
  std::vector<std::shared_ptr<Connection>> out;
  for (auto& c : PLXSystemManager::ConnectionsOf(*this))
    if (c->port1.get() == this) out.push_back(c);
  return out;
}

Port* Port::GetOppositePort(const Connection& connection) const {
  // Expects a connection that has this port at one end; for any other it returns port0. A
  // self-connection gives back this port.
  return connection.port0.get() == this ? connection.port1.get() : connection.port0.get();
}

std::vector<Port*> Port::GetConnectedPorts() const {
  std::vector<Port*> out;
  for (auto& c : Connections())
    if (Port* other = GetOppositePort(*c); other && !other->IsDestroyed()) out.push_back(other);
  return out;
}

std::vector<Node*> Port::GetConnectedNodes() const {
  std::vector<Node*> out;
  // One entry per connection, so a node joined by two lines appears twice, and a port without a
  // node adds a null.
  for (auto& c : Connections())
    if (Port* other = GetOppositePort(*c)) out.push_back(other->node);
  return out;
}

std::shared_ptr<Connection> Port::ConnectTo(Port& other) { return Connection::NewConnection(*this, other); }

std::shared_ptr<Connection> Port::ConnectTo(Port& other, const Connection& connectionTemplate) {
  return Connection::NewConnection(*this, other, connectionTemplate);
}

void Port::UpdateIcon() {
  if (!image) return;
  // The look follows the connection list at the time of the call, so call this again after the
  // list has changed.
  const bool connected = !PLXSystemManager::ConnectionsOf(*this).empty();
  image->SetSprite(connected ? iconConnected : iconUnconnected);
  image->SetColor(connected ? iconColorConnected : iconColorDefault);
}

void Port::SetControlPointLocalPosition(Vector3 position) {
  if (controlPoint) controlPoint->SetLocalPosition(position);
  if (node) node->UpdateConnectionsLine();
}

void Port::SetControlPointDistanceAngle(float distance, float angle) {
  // Degrees, from the positive x axis: distance 50 at 90 gives about (0, 50).
  float a = angle * std::numbers::pi_v<float> / 180.0f;
  SetControlPointLocalPosition({std::cos(a) * distance, std::sin(a) * distance, 0});
}

float Port::GetControlPointAngle() const {
  if (!controlPoint) return 0;
  Engine::Vector2 from = Engine::RectTransform::Of(Owner())->WorldPosition();
  Vector3 to = controlPoint->Position();
  // Measured between world positions and returned in the range -180 to 180, so an angle set as 270
  // reads as about -90 on an unrotated port.
  return std::atan2(to.y - from.y, to.x - from.x) * 180.0f / std::numbers::pi_v<float>;
}

void Port::SetLocalPositionX(float position, bool nodeSizeProportion) {
  auto& rect = *Engine::RectTransform::Of(Owner());
  float x = position;
  if (nodeSizeProportion && node) {
    float width = node->Rect().Size().x;
    // Maps 0..1 onto the node's width around its centre: at width 200, 0 gives -100, 0.25 gives
    // -50 and 1 gives 100. Values outside that range land beyond the edges.
    x = width * position - width / 2;
  }
  Engine::Vector2 local = rect.LocalPivotPosition();
  // Adds only the difference to the current local x, leaving y as it was.
  rect.SetAnchoredPosition(rect.AnchoredPosition() + Engine::Vector2{x - local.x, 0});
  if (node) node->UpdateConnectionsLine();
}

void Port::SetLocalPositionY(float position, bool nodeSizeProportion) {
  auto& rect = *Engine::RectTransform::Of(Owner());
  float y = position;
  // Without a node the proportion has no height to refer to, so the value is taken as a plain
  // local coordinate.
  if (nodeSizeProportion && node) {
    float height = node->Rect().Size().y;
    // At height 100, 0 gives -50 and 1 gives 50.
    y = height * position - height / 2;
  }
  Engine::Vector2 local = rect.LocalPivotPosition();
  rect.SetAnchoredPosition(rect.AnchoredPosition() + Engine::Vector2{0, y - local.y});
  if (node) node->UpdateConnectionsLine();
}

void Port::RemoveAllConnections() {
  // Works on a copy because removing a connection alters the index being read; the newest goes
  // first.
  auto connections = Connections();
  for (auto it = connections.rbegin(); it != connections.rend(); ++it) (*it)->Remove();
  // Runs after the loop so that the icon reflects the list as the removals left it.
  UpdateIcon();
}

}  // namespace Halfday::Graph
