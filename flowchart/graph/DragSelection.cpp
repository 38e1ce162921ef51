/*
 * Draws a rectangle while the pointer is dragged and selects what it reaches on release. Enable
 * subscribes to the press, drag and release events, and needs Initialize to have run first. The
 * press stores the first corner and joins the renderer's mesh pass, each drag updates the opposite
 * corner and the outline, and the release tests nodes and connections and then clears everything.
 * Both corners are kept in two spaces: canvas coordinates for nodes and line coordinates for
 * connections.
 */
#include "flowchart/graph/DragSelection.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/InputManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/PLXUtility.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Halfday::Graph {

namespace DragSelectionUtility {

using Engine::Vector2;

bool PointIsInsideRect(Vector2 p, const SelectionRect& r) {
  return p.y > r.bottom && p.y < r.top && p.x > r.left && p.x < r.right;
}

bool RectIsInsideSelection(const std::array<Vector2, 4>& c, const SelectionRect& r) {
  for (const Vector2& corner : c)
    if (PointIsInsideRect(corner, r)) return true;
  // Catches nodes that cross the rectangle with no corner inside. A node spanning x 0 to 10 and y
  // 0 to 100 against a selection of x -5 to 20 and y 40 to 60 has every corner outside, but its
  // left side crosses the top edge. For upright rectangles the top and left edges are enough,
  // because a node passing right through crosses one of them.
  const Vector2 topLeft{r.left, r.top}, topRight{r.right, r.top}, bottomLeft{r.left, r.bottom};
  using PLXUtility::DoLinesIntersect;
  return DoLinesIntersect(c[0], c[1], topLeft, topRight) || DoLinesIntersect(c[2], c[3], topLeft, topRight) ||
         DoLinesIntersect(c[1], c[2], topLeft, bottomLeft) || DoLinesIntersect(c[3], c[0], topLeft, bottomLeft);
}

bool ConnectionIsInsideSelection(const Connection& connection, const SelectionRect& r) {
  const auto& points = connection.line.Points();
  for (const Vector2& p : points)
    if (PointIsInsideRect(p, r)) return true;
  const Vector2 tl{r.left, r.top}, tr{r.right, r.top}, br{r.right, r.bottom}, bl{r.left, r.bottom};
  using PLXUtility::DoLinesIntersect;
  // A long segment can pass through the rectangle with both ends outside, so each is tried against
  // all four edges. Starting at 1 makes this skip lines with fewer than two points.
  for (std::size_t i = 1; i < points.size(); ++i) {
    Vector2 a = points[i - 1], b = points[i];
    if (DoLinesIntersect(a, b, tl, tr) || DoLinesIntersect(a, b, tr, br) || DoLinesIntersect(a, b, br, bl) ||
        DoLinesIntersect(a, b, bl, tl))
      return true;
  }
  return false;
}

SelectionRect GetSelectionV4Rect(Vector2 a, Vector2 b) {
  // The corners may come in any order: a drag from (30, 10) to (5, 40) gives left 5, top 40, right
  // 30, bottom 10.
  return {std::min(a.x, b.x), std::max(a.y, b.y), std::max(a.x, b.x), std::min(a.y, b.y)};
}

}  // namespace DragSelectionUtility

// The listeners hold this object's address, so they must be gone before it is.
DragSelection::~DragSelection() { Disable(); }

void DragSelection::Initialize(GraphManager& graphManager) { _graphManager = &graphManager; }

PLXLineRenderer* DragSelection::LineRenderer() const {
  if (customRenderer) return customRenderer.get();
  return _graphManager ? _graphManager->lineRenderer.get() : nullptr;
}

void DragSelection::Enable() {
  if (_listening || !_graphManager) return;
  auto& hub = PLXSystemManager::PLXEvents();
  _listeners[0] = hub.StartListening(PLXEventType::OnPointerDown, [this](IElement* e) { OnPointerDown(e); });
  _listeners[1] = hub.StartListening(PLXEventType::OnDrag, [this](IElement* e) { OnDrag(e); });
  _listeners[2] = hub.StartListening(PLXEventType::OnPointerUp, [this](IElement* e) { OnPointerUp(e); });
  _listening = true;
}

void DragSelection::Disable() {
  if (!_listening) return;
  auto& hub = PLXSystemManager::PLXEvents();
  hub.StopListening(PLXEventType::OnPointerDown, _listeners[0]);
  hub.StopListening(PLXEventType::OnDrag, _listeners[1]);
  hub.StopListening(PLXEventType::OnPointerUp, _listeners[2]);
  _listening = false;
  // Needed when disabled in the middle of a drag, as the press added a draw callback that holds
  // this object. The renderer is looked up again here, so customRenderer must not change between
  // press and release.
  if (PLXLineRenderer* renderer = LineRenderer()) renderer->OnPopulateMeshRemoveListener(this);
  line.SetPoints({});
  canSelect = didDrag = false;
}

void DragSelection::OnPointerDown(IElement* element) {
  InputManager* source = InputManager::Instance();
  // A press on an element leaves canSelect false, so the drag that follows neither draws nor
  // selects.
  if (element || !source || !_graphManager) return;
  if (PLXLineRenderer* renderer = LineRenderer()) renderer->OnPopulateMeshAddListener(this, [this] { DrawSelectionLine(); });
  firstPositionCanvas = source->GetCanvasPointerPosition(*_graphManager);
  firstPosition = _graphManager->WorldToLine(firstPositionCanvas);
  canSelect = true;
}

void DragSelection::OnDrag(IElement*) {
  InputManager* source = InputManager::Instance();
  if (!source || !_graphManager) return;
  didDrag = true;
  pointerPosCanvas = source->GetCanvasPointerPosition(*_graphManager);
  pointerPos = _graphManager->WorldToLine(pointerPosCanvas);
  if (!canSelect) return;  // a drag of an element draws no rectangle
  const Engine::Vector2 first{firstPosition.x, firstPosition.y}, now{pointerPos.x, pointerPos.y};
  // Five points, the last equal to the first, close the outline: from (0, 0) to (4, 3) it runs (0,
  // 0), (4, 0), (4, 3), (0, 3), (0, 0).
  line.SetPoints({first, {now.x, first.y}, now, {first.x, now.y}, first});
  _graphManager->RequestLineRedraw();
}

void DragSelection::OnPointerUp(IElement*) {
  // Both flags are needed: didDrag is also set by dragging an element, and canSelect by a plain
  // click on empty space.
  if (canSelect && didDrag && !line.Points().empty()) {
    using namespace DragSelectionUtility;
    SelectionRect r = GetSelectionV4Rect({firstPosition.x, firstPosition.y}, {pointerPos.x, pointerPos.y});
    SelectionRect rc = GetSelectionV4Rect({firstPositionCanvas.x, firstPositionCanvas.y},
                                          {pointerPosCanvas.x, pointerPosCanvas.y});
    // Selecting raises events whose listeners may change the lists: walk copies.
    std::vector<Node*> nodes = PLXSystemManager::Nodes();
    for (Node* node : nodes)
      if (!node->IsDestroyed() && RectIsInsideSelection(node->Rect().GetWorldCorners(), rc)) node->Select();
    // Lines taken before the content last moved are met in the space they were taken in.
    const PLXLineRenderer* renderer = _graphManager ? _graphManager->lineRenderer.get() : nullptr;
    const Engine::Affine2D content = renderer ? renderer->ContentWorld() : Engine::Affine2D{};
    // The copied shared pointers keep each connection alive even if a listener removes it from the
    // list during the walk.
    std::vector<std::shared_ptr<Connection>> connections = PLXSystemManager::Connections();
    for (const auto& connection : connections) {
      const Line& l = connection->line;
      // Converted for each line separately, as each may have been taken under a different content
      // position. The result is sorted into a rectangle again because the conversion need not keep
      // the corners' order.
      SelectionRect taken = GetSelectionV4Rect(l.FromScreen({r.left, r.top}, content), l.FromScreen({r.right, r.bottom}, content));
      if (ConnectionIsInsideSelection(*connection, taken)) connection->Select();
    }
  }
  if (PLXLineRenderer* renderer = LineRenderer()) renderer->OnPopulateMeshRemoveListener(this);
  line.SetPoints({});
  canSelect = didDrag = false;
  // Without this last redraw the cleared outline would stay on screen until something else asked
  // for one.
  if (_graphManager) _graphManager->RequestLineRedraw();
}

void DragSelection::DrawSelectionLine() {
  if (PLXLineRenderer* renderer = LineRenderer()) line.Draw(*renderer);
}

}  // namespace Halfday::Graph
