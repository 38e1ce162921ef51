// A port's touch editing: dragging out a ghost line to the nearest acceptable port and
// connecting on release.
#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/InputManager.h"
#include "flowchart/graph/LineUtils.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/Pointer.h"
#include "flowchart/graph/Port.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Halfday::Graph {

namespace {
// Drops depth: the ghost line is laid out in the plane, so z is 0. The owner must have a
// RectTransform.
Engine::Vector3 WorldOf(const Engine::Component& c) {
  Engine::Vector2 p = Engine::RectTransform::Of(c.Owner())->WorldPosition();
  return {p.x, p.y, 0};
}
}  // namespace

void Port::OnPointerDown() {
  if (image) image->SetColor(iconColorSelected);
  // The port itself is the listener's key; OnPointerUp removes the listener by that same key.
  if (graphManager && graphManager->lineRenderer)
    graphManager->lineRenderer->OnPopulateMeshAddListener(this, [this] { DrawOnDragConnectionLine(); });
}

void Port::OnDrag() {
  if (!_enableDrag || !graphManager) return;
  // Takes the highlight off the port found earlier before searching again; if the same port is
  // found, it is coloured again below.
  if (auto last = _lastFoundPort.lock()) last->UpdateIcon();
  Port* found = graphManager->pointer.RaycastPortOfOppositPolarity(*this);
  // Held weakly, so a port destroyed during the drag reads as null on release instead of dangling.
  _closestFoundPort = found ? std::static_pointer_cast<Port>(found->shared_from_this()) : nullptr;
  if (found) {
    if (found->image) found->image->SetColor(found->iconColorSelected);
    _lastFoundPort = _closestFoundPort;
  }
  // Entries 0 and 1 are this end and its tangent; 2 and 3 are filled below. Without a control
  // point the tangent falls on the port itself.
  Engine::Vector3 four[4] = {WorldOf(*this), controlPoint ? controlPoint->Position() : WorldOf(*this)};
  if (found) {
    four[3] = WorldOf(*found);
    four[2] = found->controlPoint ? found->controlPoint->Position() : four[3];
  } else {
    InputManager* source = InputManager::Instance();
    // With no port found, the free end and its tangent both sit at the pointer, so the line
    // arrives there without a bend of its own. Without an input manager they collapse onto this
    // port's tangent.
    four[2] = four[3] = source ? source->GetCanvasPointerPosition(*graphManager) : four[1];
  }
  LineUtils::FourPoints points;
  for (std::size_t i = 0; i < 4; ++i) {
    Engine::Vector3 p = graphManager->WorldToLine(four[i]);
    points[i] = {p.x, p.y};
  }
  auto path = LineUtils::ConvertLinePointsToCurve(points, graphManager->newConnectionTemplate.curveStyle);
  Line& ghost = graphManager->ghostConnectionLine;
  if (graphManager->lineRenderer && graphManager->CanvasRenderMode() == Engine::Canvas::RenderMode::ScreenSpaceOverlay)
    ghost.SetPoints(std::move(path), graphManager->lineRenderer->ContentWorld());
  else ghost.SetPoints(std::move(path));
  graphManager->RequestLineRedraw();
}

void Port::OnPointerUp() {
  if (image) image->SetColor(iconColorDefault);
  if (graphManager) {
    // The ghost is emptied and its listener removed before the redraw request, so the next mesh is
    // built without it.
    graphManager->ghostConnectionLine.SetPoints({});
    if (graphManager->lineRenderer) graphManager->lineRenderer->OnPopulateMeshRemoveListener(this);
    graphManager->RequestLineRedraw();
  }
  auto found = _closestFoundPort.lock();
  // Dragging may have been switched off since the last drag step, so it is checked again before
  // connecting.
  if (found && _enableDrag) {
    if (found->image) found->image->SetColor(found->iconColorDefault);
    Connection::NewConnection(*this, *found);
  }
  // Runs after the connection attempt, so the icon is chosen with a new connection already made.
  UpdateIcon();
  // Both must be forgotten, or a later press and release without a drag would connect to the old
  // target.
  _lastFoundPort.reset();
  _closestFoundPort.reset();
}

void Port::DrawOnDragConnectionLine() {
  if (graphManager && graphManager->lineRenderer) graphManager->ghostConnectionLine.Draw(*graphManager->lineRenderer);
}

void Port::OnPointerHoverEnter() {
  if (_enableHover && image) image->SetColor(iconColorHover);
}

void Port::OnPointerHoverExit() {
  if (_enableHover && image) image->SetColor(iconColorDefault);
}

}  // namespace Halfday::Graph
