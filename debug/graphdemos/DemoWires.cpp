/*
 * Joins the listed pairs of ports once, on the first frame, passing over pairs with an empty end.
 */
#include "debug/graphdemos/DemoWires.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/Port.h"

namespace Halfday::GraphDemos {

void DemoWires::DescribeFields(Engine::FieldList<DemoWires>& f) { f.Add("wires", &DemoWires::wires); }

void DemoWires::FirstFrame() {
  for (auto& [from, to] : wires)
    if (from && to) from->ConnectTo(*to);
}

}  // namespace Halfday::GraphDemos
