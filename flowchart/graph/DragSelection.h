#pragma once
// Rectangle selection: a press on empty space starts it, every drag step draws the closed
// rectangle into the line renderer, and the release selects every node whose rectangle and
// every connection whose line reaches strictly inside it (a node that holds the whole
// rectangle is not selected).
#include "flowchart/graph/Line.h"

#include "engine/kernel/Math.h"
#include "engine/kernel/Ref.h"

#include <array>

namespace Halfday::Graph {

class Connection;
class GraphManager;
class IElement;
class PLXLineRenderer;

// (left, top, right, bottom): the smallest x, the largest y, the largest x, the smallest y.
struct SelectionRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};

namespace DragSelectionUtility {
// Strict: a point on the border is outside.
bool PointIsInsideRect(Engine::Vector2 point, const SelectionRect& rect);
// Corners in the engine's order: bottom-left, top-left, top-right, bottom-right.
bool RectIsInsideSelection(const std::array<Engine::Vector2, 4>& corners, const SelectionRect& rect);
bool ConnectionIsInsideSelection(const Connection& connection, const SelectionRect& rect);
SelectionRect GetSelectionV4Rect(Engine::Vector2 a, Engine::Vector2 b);
}  // namespace DragSelectionUtility

class DragSelection {
 public:
  DragSelection() = default;
  DragSelection(const DragSelection&) = delete;
  DragSelection& operator=(const DragSelection&) = delete;
  ~DragSelection();

  Engine::Ref<PLXLineRenderer> customRenderer;  // else the graph manager's
  Line line;                                    // the rectangle's outline

  void Initialize(GraphManager& graphManager);
  void Enable();
  void Disable();
  PLXLineRenderer* LineRenderer() const;

  void OnPointerDown(IElement* element);
  void OnDrag(IElement* element);
  void OnPointerUp(IElement* element);
  void DrawSelectionLine();
  bool Active() const { return canSelect; }

 private:
  GraphManager* _graphManager = nullptr;
  Engine::Vector3 firstPosition, pointerPos;              // line coordinates
  Engine::Vector3 firstPositionCanvas, pointerPosCanvas;  // canvas pointer coordinates
  bool canSelect = false, didDrag = false;
  int _listeners[3] = {0, 0, 0};
  bool _listening = false;
};

}  // namespace Halfday::Graph
