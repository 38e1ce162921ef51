#pragma once
// Lining up and spreading out nodes, by their rectangles' local positions; each moved node's
// lines are recomputed. With fewer than two nodes nothing changes. The forms without
// arguments act on the selected nodes (what the context menu's buttons bind).
#include <vector>

namespace Halfday::Graph {

class Node;

namespace NodesAlignment {

// The selected elements that are nodes, in selection order.
std::vector<Node*> GetNodesFromSelected();

// One column at the mean x / one row at the mean y.
void AlignVertical(const std::vector<Node*>& nodes);
void AlignHorizontal(const std::vector<Node*>& nodes);
// Centres evenly spaced between the two outer nodes, which stay.
void DistributeEvenCenterVertical(const std::vector<Node*>& nodes);
void DistributeEvenCenterHorizontal(const std::vector<Node*>& nodes);
// Equal gaps between neighbouring edges within the outer nodes' outer edges (negative when
// the nodes are longer than the span).
void DistributeEvenSpaceVertical(const std::vector<Node*>& nodes);
void DistributeEvenSpaceHorizontal(const std::vector<Node*>& nodes);

void AlignVertical();
void AlignHorizontal();
void DistributeEvenCenterVertical();
void DistributeEvenCenterHorizontal();
void DistributeEvenSpaceVertical();
void DistributeEvenSpaceHorizontal();

}  // namespace NodesAlignment

}  // namespace Halfday::Graph
