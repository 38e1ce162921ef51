// A node's touch editing: selection by press, dragging (alone or with the selection) and the
// hover outline.
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/InputManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Pointer.h"
#include "flowchart/graph/RectPlacement.h"
#include "flowchart/graph/SelectionWalk.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Halfday::Graph {

Pointer* Node::_Pointer() const { return graphManager ? &graphManager->pointer : nullptr; }

// A press on a selected node only unselects it. Otherwise the parent is remembered, so that
// OnPointerUp can put the node back after a drag on the exclusive canvas.
void Node::OnPointerDown() {
  if (IsSelected()) {
    Unselect();
    return;
  }
  Select();
  _lastParent = Owner().ParentRef();
  // Children count from 0, so among four siblings the node gets index 3, the last.
  if (Engine::GameObject* parent = Owner().Parent())
    Owner().SetSiblingIndex(static_cast<int>(parent->Children().size()) - 1);
}

void Node::OnDrag() {
  if (!_enableDrag) return;
  // The press may just have unselected the node; dragging selects it again.
  Select();
  Pointer* pointer = _Pointer();
  if (pointer && pointer->exclusiveOnDragCanvas && _dragStart)
    Owner().SetParent(pointer->exclusiveOnDragCanvas->OwnerRef(), true);
  InputManager* source = InputManager::Instance();
  if (source && graphManager && !(pointer && pointer->useLegacyDragMethod)) {
    Engine::Vector3 at = source->GetCanvasPointerPosition(*graphManager);
    Engine::Vector2 now = Rect().WorldPosition();
    // The first step stores the node's distance from the pointer, so the node does not jump to it.
    // Node at (100, 50) and pointer at (110, 45) give (-10, 5); with the pointer at (130, 60) the
    // node goes to (120, 65).
    if (_dragStart) {
      _dragStart = false;
      _distanceFromPointer = Engine::Vector3{now.x, now.y, 0} - at;
    }
    MoveRectToWorld(Rect(), {at.x + _distanceFromPointer.x, at.y + _distanceFromPointer.y});
  }
  UpdateConnectionsLine();
  // Only the pressed node passes the drag on. The nodes called below stop here, otherwise two
  // selected nodes would call each other without end.
  if (PLXSystemManager::ClickedElement() != this) return;
  ForEachSelected(SelectionOrder::FirstToLast, [this](ISelectable& selected) {
    auto* node = dynamic_cast<Node*>(&selected);
    if (node && node != this && !node->IsDestroyed()) node->OnDrag();
  });
}

void Node::OnPointerUp() {
  _dragStart = true;
  Pointer* pointer = _Pointer();
  auto parent = _lastParent.lock();
  // Goes back only if the old parent still exists and the node really sits on the drag canvas.
  if (pointer && pointer->exclusiveOnDragCanvas && parent && Owner().Parent() == &pointer->exclusiveOnDragCanvas->Owner())
    Owner().SetParent(parent, true);
  UpdateConnectionsLine();
}

void Node::OnPointerHoverEnter() {
  if (!_enableHover || !_outline) return;
  _outline->effectColor = outlineHoverColor;
  _outline->SetEnabled(true);
}

void Node::OnPointerHoverExit() {
  if (!_enableHover || !_outline) return;
  // A selected node keeps its outline and only changes back from the hover colour.
  if (IsSelected()) {
    _outline->effectColor = outlineSelectedColor;
    _outline->SetEnabled(true);
  } else {
    _outline->SetEnabled(false);
  }
}

}  // namespace Halfday::Graph
