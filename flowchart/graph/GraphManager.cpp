/*
 * Keeps one graph's node and connection lists in step with the scene-wide lists of
 * PLXSystemManager, draws the connections, and converts points between screen, world and line
 * space. Waking and the first frame rebuild both lists in full. Between rebuilds, hub events add
 * or remove single elements, and the handlers ignore elements that belong to another graph
 * manager. A change to the connection list marks the line renderer dirty, and its mesh listener
 * then runs DrawConnections. The conversions depend on the canvas render mode, the camera found by
 * ConversionCamera, or both.
 */
#include "flowchart/graph/GraphManager.h"

#include "flowchart/graph/EditingFieldCodecs.h"
#include "flowchart/graph/GraphFieldCodecs.h"
#include "flowchart/graph/InputManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"
#include "flowchart/graph/SelectionWalk.h"
#include "flowchart/graph/TouchInputSource.h"

#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Halfday::Graph {

// Only the fields added here are tied to a key. mainCamera, connectionsPerBlock and
// ghostConnectionLine have none, so they keep their C++ defaults until code sets them.
void GraphManager::DescribeFields(Engine::FieldList<GraphManager>& f) {
  f.Add("lineRenderer", &GraphManager::lineRenderer);
  f.Add("newConnectionTemplate", &GraphManager::newConnectionTemplate);
  f.Add("replaceConnectionByReverse", &GraphManager::replaceConnectionByReverse);
  f.Add("connectionDetectionDistance", &GraphManager::connectionDetectionDistance);
  f.Add("touchEditing", &GraphManager::touchEditing);
  f.Add("pointer", &GraphManager::pointer);
  f.Add("dragSelection", &GraphManager::dragSelection);
  f.Add("connectionLabelTemplate", &GraphManager::connectionLabelTemplate);
}

std::shared_ptr<GraphManager> GraphManager::Self() {
  return std::static_pointer_cast<GraphManager>(shared_from_this());
}

Engine::Canvas* GraphManager::GetCanvas() const { return GetComponent<Engine::Canvas>().get(); }

// Without a canvas on this object the mode counts as screen space overlay, so WorldToLine and
// LineToWorld hand their points back unchanged.
Engine::Canvas::RenderMode GraphManager::CanvasRenderMode() const {
  Engine::Canvas* canvas = GetCanvas();
  return canvas ? canvas->Mode() : Engine::Canvas::RenderMode::ScreenSpaceOverlay;
}

void GraphManager::Wake() {
  UpdateLocalNodes();
  UpdateLocalConnections();
}

void GraphManager::OnEnable() {
  if (!PLXSystemManager::Instance())
    Engine::GameObject::Create("PLX4 System Manager")->AddComponent<PLXSystemManager>();
  // A renderer already assigned wins, then one found among the children; a new child is made only
  // when both fail.
  if (!lineRenderer) lineRenderer = Owner().GetComponentInChildren<PLXLineRenderer>();
  if (!lineRenderer) {
    auto child = Engine::GameObject::Create("PLX4 Line Renderer", OwnerRef());
    lineRenderer = child->AddComponent<PLXLineRenderer>();
  }
  lineRenderer->OnPopulateMeshAddListener(this, [this] { DrawConnections(); });
  auto& managers = PLXSystemManager::GraphManagers();
  // Enabling again must not list this manager twice.
  if (std::find(managers.begin(), managers.end(), this) == managers.end()) managers.push_back(this);
  auto& hub = PLXSystemManager::PLXEvents();
  // Each handle is kept at the index its event type has in OnDisable's array; a new listener needs
  // both places changed.
  _listeners[0] = hub.StartListening(PLXEventType::NodeAdded, [this](IElement* e) { AddLocalNode(e); });
  _listeners[1] = hub.StartListening(PLXEventType::NodeRemoved, [this](IElement* e) { RemoveLocalNode(e); });
  _listeners[2] = hub.StartListening(PLXEventType::ConnectionAdded, [this](IElement* e) { AddLocalConnection(e); });
  _listeners[3] =
      hub.StartListening(PLXEventType::ConnectionRemoved, [this](IElement* e) { RemoveLocalConnection(e); });
  if (!touchEditing) return;
  // The input source is put on the system manager's object, before the pointer and the rectangle
  // selection are enabled.
  if (!InputManager::Instance())
    if (PLXSystemManager* kit = PLXSystemManager::Instance()) kit->Owner().AddComponent<TouchInputSource>();
  pointer.Initialize(*this);
  pointer.Enable();
  dragSelection.Initialize(*this);
  dragSelection.Enable();
}

// Elements listed after Wake but before OnEnable began listening raised no event here; this second
// rebuild picks them up.
void GraphManager::FirstFrame() {
  UpdateLocalNodes();
  UpdateLocalConnections();
}

void GraphManager::OnDisable() {
  // Runs for graphs without touchEditing too, so both Disable calls must cope with never having
  // been initialized.
  pointer.Disable();
  dragSelection.Disable();
  auto& managers = PLXSystemManager::GraphManagers();
  managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
  auto& hub = PLXSystemManager::PLXEvents();
  const PLXEventType types[4] = {PLXEventType::NodeAdded, PLXEventType::NodeRemoved, PLXEventType::ConnectionAdded,
                                 PLXEventType::ConnectionRemoved};
  for (int i = 0; i < 4; ++i) hub.StopListening(types[i], _listeners[i]);
}

// The cast turns a null element, or one that is not a node, into null, which is ignored. The
// search keeps the list free of duplicates when an event and a rebuild report the same node.
void GraphManager::AddLocalNode(IElement* element) {
  auto* node = dynamic_cast<Node*>(element);
  if (!node || node->graphManager != this) return;
  if (std::find(localNodes.begin(), localNodes.end(), node) == localNodes.end()) localNodes.push_back(node);
}

void GraphManager::RemoveLocalNode(IElement* element) {
  auto* node = dynamic_cast<Node*>(element);
  // The node must still point at this manager when its removal is announced, otherwise it stays in
  // the list.
  if (!node || node->graphManager != this) return;
  localNodes.erase(std::remove(localNodes.begin(), localNodes.end(), node), localNodes.end());
}

void GraphManager::UpdateLocalNodes() {
  localNodes.clear();
  for (Node* node : PLXSystemManager::Nodes()) AddLocalNode(node);
}

namespace {
// From the newest: a connection is announced as it is listed.
std::shared_ptr<Connection> Listed(const Connection* connection) {
  const auto& all = PLXSystemManager::Connections();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->get() == connection) return *it;
  return nullptr;
}
}  // namespace

void GraphManager::AddLocalConnection(IElement* element) {
  auto* connection = dynamic_cast<Connection*>(element);
  if (!connection || connection->graphManager.lock().get() != this) return;
  // The event carries a raw pointer, so the owning pointer is fetched from the system list.
  // Holding it keeps the connection alive until it is removed here or the list is rebuilt.
  auto held = Listed(connection);
  if (held && std::find(localConnections.rbegin(), localConnections.rend(), held) == localConnections.rend())
    localConnections.push_back(held);
  RequestLineRedraw();
}

void GraphManager::RemoveLocalConnection(IElement* element) {
  auto* connection = dynamic_cast<Connection*>(element);
  if (!connection || connection->graphManager.lock().get() != this) return;
  // Compares addresses only. The erase may drop the last owner, so the connection must not be used
  // after it.
  localConnections.erase(std::remove_if(localConnections.begin(), localConnections.end(),
                                        [connection](auto& c) { return c.get() == connection; }),
                         localConnections.end());
  RequestLineRedraw();
}

void GraphManager::UpdateLocalConnections() {
  localConnections.clear();
  for (auto& connection : PLXSystemManager::Connections())
    if (connection->graphManager.lock().get() == this) localConnections.push_back(connection);
  RequestLineRedraw();
}

void GraphManager::RequestLineRedraw() {
  if (lineRenderer) lineRenderer->SetVerticesDirty();
}

void GraphManager::DrawConnections() {
  if (!lineRenderer) return;
  std::size_t mine = 0;
  for (auto& connection : PLXSystemManager::Connections())
    if (connection->graphManager.lock().get() == this) ++mine;
  // Catches connections that joined this graph without an event reaching it. Only a list that is
  // too short triggers the rebuild; one of equal or greater length is drawn as it stands.
  if (localConnections.size() < mine) UpdateLocalConnections();
  // At least 1, because a block size of 0 would make the remainder below divide by zero.
  int perBlock = std::max(1, connectionsPerBlock);
  for (std::size_t i = 0; i < localConnections.size(); ++i) {
    // The connections lie apart in memory: asking for the next one early hides most of its miss.
    if (i + 1 < localConnections.size()) __builtin_prefetch(&localConnections[i + 1]->line);
    // With 16 per block, 40 connections open blocks at indexes 0, 16 and 32, the last holding 8
    // lines.
    if (i % static_cast<std::size_t>(perBlock) == 0) lineRenderer->BeginBlock();
    localConnections[i]->line.Draw(*lineRenderer);
  }
}

Node* GraphManager::InstantiateNode(const Node& nodeTemplate, Engine::Vector3 position) {
  auto copy = Engine::Instantiate(nodeTemplate.OwnerRef(), OwnerRef());
  if (!copy) return nullptr;
  copy->LocalTransform().LocalRotation = {};
  auto rect = Engine::RectTransform::Ensure(*copy);
  // In overlay mode the position is compared with the copy's world position and offset by 15 on
  // both axes: (100, 200) gives the target (115, 215).
  if (CanvasRenderMode() == Engine::Canvas::RenderMode::ScreenSpaceOverlay) {
    Engine::Vector2 now = rect->WorldPosition();
    Engine::Vector2 target{position.x + 15, position.y + 15};
    Engine::RectTransform* parent = rect->ParentRectTransform();
    Engine::Vector2 delta = target - now;
    // The anchored position is counted in the parent's space, so both points are converted first
    // and the difference taken there. The raw difference would be wrong under a scaled parent.
    if (parent) {
      Engine::Vector2 a, b;
      parent->ScreenPointToLocal(now, a);
      parent->ScreenPointToLocal(target, b);
      delta = b - a;
    }
    rect->SetAnchoredPosition(rect->AnchoredPosition() + delta);
  } else {
    // In the other modes the position is taken in the same local space as the pivot, with an
    // offset of 1. A pivot at (10, 20) and a position of (50, 60) move the copy by (41, 41).
    Engine::Vector2 local = rect->LocalPivotPosition();
    rect->SetAnchoredPosition(rect->AnchoredPosition() +
                              Engine::Vector2{position.x + 1 - local.x, position.y + 1 - local.y});
  }
  // The copy is placed while under this object and only then joins the template's siblings, at the
  // last index.
  if (Engine::GameObject* parent = nodeTemplate.Owner().Parent()) {
    rect->SetParent(parent->shared_from_this(), true);
    copy->SetSiblingIndex(static_cast<int>(parent->Children().size()) - 1);
  }
  return copy->GetComponent<Node>().get();
}

void GraphManager::UnselectAllElements() {
  // With no input source the key counts as not held, and the selection is cleared.
  if (InputManager* source = InputManager::Instance(); source && source->Aux0KeyPress()) return;
  ForEachSelected(SelectionOrder::LastToFirst, [](ISelectable& element) { element.Unselect(); });
}

const GraphCamera* GraphManager::ConversionCamera() const {
  if (mainCamera) return mainCamera;
  Engine::Canvas* canvas = GetCanvas();
  Engine::Camera* camera = canvas ? canvas->RootCanvas().ProjectingCamera() : nullptr;
  if (!camera) return nullptr;
  // The adapter is a member so that the returned pointer outlives the call. Each call that gets
  // here rewrites it, so callers share one object and should not keep the pointer across canvas
  // changes.
  _canvasCamera.camera = camera;
  return &_canvasCamera;
}

Engine::Vector3 GraphManager::ScreenToCanvasPoint(Engine::Vector3 screen) const {
  const GraphCamera* camera = ConversionCamera();
  if (!camera) return screen;
  // Only the depth of the manager's own position is used; the z passed in is dropped. With a depth
  // of 10, the screen point (300, 200) is converted as (300, 200, 10).
  Engine::Vector3 depth = camera->WorldToScreenPoint(Owner().Position());
  return camera->ScreenToWorldPoint({screen.x, screen.y, depth.z});
}

ConversionFrame GraphManager::Conversion() const {
  ConversionFrame f;
  f.mode = CanvasRenderMode();
  f.camera = ConversionCamera();
  if (lineRenderer) {
    Engine::Vector2 p = Engine::RectTransform::Of(lineRenderer->Owner())->WorldPosition();
    f.lineRendererPosition = Engine::Vector3{p.x, p.y, 0};
  }
  if (auto* rect = Engine::RectTransform::Of(Owner())) {
    Engine::Vector2 p = rect->WorldPosition();
    f.graphManagerPosition = {p.x, p.y, 0};
    Engine::Affine2D m = rect->WorldMatrix();
    // The angle of the transformed x axis, in radians: a = 0 and b = 1 give about 1.571, a quarter
    // turn. Scaling a and b by the same positive factor leaves it unchanged.
    f.graphManagerRotationZ = std::atan2(m.b, m.a);
    f.canvasWorld = m;
    f.canvasScaleX = Owner().LocalTransform().LocalScale.x;
  }
  return f;
}

Engine::Vector3 GraphManager::WorldToLine(Engine::Vector3 world) const {
  if (CanvasRenderMode() == Engine::Canvas::RenderMode::ScreenSpaceOverlay) return world;
  // The namespace is spelled out because the member of the same name would hide the free function.
  return Graph::WorldToLine(Conversion(), world);
}

Engine::Vector3 GraphManager::LineToWorld(Engine::Vector3 point) const {
  if (CanvasRenderMode() == Engine::Canvas::RenderMode::ScreenSpaceOverlay) return point;
  return Graph::LineToWorld(Conversion(), point);
}

}  // namespace Halfday::Graph
