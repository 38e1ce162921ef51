/*
 * Computes target positions for a set of nodes along one axis and moves them there. The public
 * functions choose the axis and pass their nodes to one of three routines, for a common mean, even
 * centres or even gaps. Each routine reads the values it needs for the whole set before it moves
 * the first node, since later reads would see shifted positions. Node pointers must not be null.
 */
#include "flowchart/graph/NodesAlignment.h"

#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXSystemManager.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Halfday::Graph::NodesAlignment {

namespace {

using Engine::Vector2;

Vector2 LocalOf(const Node& node) { return node.Rect().LocalPivotPosition(); }

// Shifts the anchored position by the distance still missing in local space, so anchors need not
// be known. At local x 30 and anchored x 10, a target of 50 gives anchored x 30.
void MoveLocal(Node& node, Vector2 to) {
  Engine::RectTransform& rect = node.Rect();
  rect.SetAnchoredPosition(rect.AnchoredPosition() + (to - rect.LocalPivotPosition()));
  node.UpdateConnectionsLine();
}

// axis 0: x, 1: y.
float Along(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
Vector2 With(Vector2 v, int axis, float value) { return axis == 0 ? Vector2{value, v.y} : Vector2{v.x, value}; }

// Nodes at 10, 20 and 60 all move to 30; the other coordinate stays.
void Align(const std::vector<Node*>& nodes, int axis) {
  if (nodes.size() < 2) return;
  float sum = 0;
  for (Node* node : nodes) sum += Along(LocalOf(*node), axis);
  const float mean = sum / static_cast<float>(nodes.size());
  for (Node* node : nodes) MoveLocal(*node, With(LocalOf(*node), axis, mean));
}

// Works on a copy, leaving the caller's order alone. Nodes at equal positions keep their given
// order.
std::vector<Node*> Sorted(const std::vector<Node*>& nodes, int axis) {
  std::vector<Node*> sorted = nodes;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [axis](Node* a, Node* b) { return Along(LocalOf(*a), axis) < Along(LocalOf(*b), axis); });
  return sorted;
}

// Centres at 0, 10 and 90 give a step of 45, so the middle one moves to 45. The size check keeps
// the divisor above zero.
void DistributeCenter(const std::vector<Node*>& nodes, int axis) {
  if (nodes.size() < 2) return;
  auto sorted = Sorted(nodes, axis);
  const float first = Along(LocalOf(*sorted.front()), axis), last = Along(LocalOf(*sorted.back()), axis);
  const float step = (last - first) / static_cast<float>(sorted.size() - 1);
  for (std::size_t k = 0; k < sorted.size(); ++k)
    MoveLocal(*sorted[k], With(LocalOf(*sorted[k]), axis, first + step * static_cast<float>(k)));
}

// Takes edges as half a length either side of the pivot position, which presumes centred pivots.
// Lengths 20, 40, 20 at 10, 40, 110 span 0 to 120; 80 is filled, leaving two gaps of 20, and the
// middle node moves to 60.
void DistributeSpace(const std::vector<Node*>& nodes, int axis) {
  if (nodes.size() < 2) return;
  auto sorted = Sorted(nodes, axis);
  auto length = [axis](const Node& node) { return Along(node.Rect().Size(), axis); };
  float total = 0;
  for (Node* node : sorted) total += length(*node);
  const float start = Along(LocalOf(*sorted.front()), axis) - length(*sorted.front()) / 2;
  const float end = Along(LocalOf(*sorted.back()), axis) + length(*sorted.back()) / 2;
  const float gap = (end - start - total) / static_cast<float>(sorted.size() - 1);
  float cursor = start;
  for (Node* node : sorted) {
    const float h = length(*node);
    MoveLocal(*node, With(LocalOf(*node), axis, cursor + h / 2));
    // The cursor is the near edge of the next node: 0, then 40, then 100 in that example.
    cursor += h + gap;
  }
}

}  // namespace

std::vector<Node*> GetNodesFromSelected() {
  std::vector<Node*> nodes;
  // The selection can hold other kinds of elements; the cast gives nullptr for those and they are
  // skipped.
  for (ISelectable* element : PLXSystemManager::SelectedElements())
    if (auto* node = dynamic_cast<Node*>(element)) nodes.push_back(node);
  return nodes;
}

// Aligning vertically evens out x, because a column shares its x, while distributing vertically
// spreads along y. The axis numbers therefore differ between the two groups.
void AlignVertical(const std::vector<Node*>& nodes) { Align(nodes, 0); }
void AlignHorizontal(const std::vector<Node*>& nodes) { Align(nodes, 1); }
void DistributeEvenCenterVertical(const std::vector<Node*>& nodes) { DistributeCenter(nodes, 1); }
void DistributeEvenCenterHorizontal(const std::vector<Node*>& nodes) { DistributeCenter(nodes, 0); }
void DistributeEvenSpaceVertical(const std::vector<Node*>& nodes) { DistributeSpace(nodes, 1); }
void DistributeEvenSpaceHorizontal(const std::vector<Node*>& nodes) { DistributeSpace(nodes, 0); }

void AlignVertical() { AlignVertical(GetNodesFromSelected()); }
void AlignHorizontal() { AlignHorizontal(GetNodesFromSelected()); }
void DistributeEvenCenterVertical() { DistributeEvenCenterVertical(GetNodesFromSelected()); }
void DistributeEvenCenterHorizontal() { DistributeEvenCenterHorizontal(GetNodesFromSelected()); }
void DistributeEvenSpaceVertical() { DistributeEvenSpaceVertical(GetNodesFromSelected()); }
void DistributeEvenSpaceHorizontal() { DistributeEvenSpaceHorizontal(GetNodesFromSelected()); }

}  // namespace Halfday::Graph::NodesAlignment
