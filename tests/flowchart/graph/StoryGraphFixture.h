#pragma once
// A chart the size of the story flowchart: 1,000 nodes in 100 columns of 10, each with an in
// port on its left and an out port on its right (control points 50 out), and 2,000 soft-Z
// solid lines (half-width 3, no caps) from each node to one or two followers in the next
// column, and from the first two columns also to the one after. It sits in a 1080 x 2400
// overlay canvas under a clipped viewport, its content at scale 0.6. Built in code, so the
// counts are exact; the benchmark and its count test share it.
#include "flowchart/graph/CustomScrollRect.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/Port.h"
#include "flowchart/graph/Zoom.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace GraphTest {

struct StoryGraph {
  static constexpr int Columns = 100, Rows = 10;
  static constexpr float ColumnSpacing = 400, RowSpacing = 250;

  Engine::Ref<Engine::GameObject> canvas;
  Engine::Ref<Engine::RectTransform> content;
  Halfday::Graph::GraphManager* manager = nullptr;
  Halfday::Graph::CustomScrollRect* view = nullptr;
  Halfday::Graph::Zoom* zoom = nullptr;
  std::vector<Halfday::Graph::Port*> ins, outs;
  int connections = 0;

  Halfday::Graph::PLXLineRenderer& Lines() const { return *manager->lineRenderer; }

  void Build() {
    using namespace Halfday::Graph;
    canvas = Engine::GameObject::Create("Flowchart");
    Engine::RectTransform::Ensure(*canvas);
    canvas->AddComponent<Engine::Canvas>();
    auto viewport = Engine::GameObject::Create("Viewport", canvas);
    Engine::RectTransform::Ensure(*viewport)->Stretch();
    viewport->AddComponent<Engine::RectMask2D>();
    auto contentObject = Engine::GameObject::Create("Content", viewport);
    content = Engine::RectTransform::Ensure(*contentObject);
    content->SetAnchors({0, 1}, {0, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({Columns * ColumnSpacing, Rows * RowSpacing});
    contentObject->LocalTransform().LocalScale = {0.6f, 0.6f, 0.6f};
    auto graph = Engine::GameObject::Create("Graph", contentObject);
    Engine::RectTransform::Ensure(*graph)->Stretch();
    auto linesObject = Engine::GameObject::Create("Lines", graph);
    Engine::RectTransform::Ensure(*linesObject);
    linesObject->AddComponent<PLXLineRenderer>()->SetCompensateScaleOfParents(true);
    manager = graph->AddComponent<GraphManager>().get();
    manager->newConnectionTemplate.curveStyle = CurveStyle::Soft_Z_Shape;
    view = viewport->AddComponent<CustomScrollRect>().get();
    view->content = content;
    view->viewport = Engine::RectTransform::Ensure(*viewport);
    zoom = contentObject->AddComponent<Zoom>().get();
    zoom->contentRectTransform = content;
    zoom->_startScale = 0.6f;

    for (int c = 0; c < Columns; ++c)
      for (int r = 0; r < Rows; ++r) AddNode(*graph, c, r);
    for (int c = 0; c + 1 < Columns; ++c)
      for (int r = 0; r < Rows; ++r) {
        Connect(c, r, c + 1, r);
        Connect(c, r, c + 1, (r + 1) % Rows);
        if (c < 2) Connect(c, r, c + 2, r);
      }
  }

 private:
  void AddNode(Engine::GameObject& graph, int column, int row) {
    using namespace Halfday::Graph;
    auto object = Engine::GameObject::Create("Node", graph.shared_from_this());
    auto rect = Engine::RectTransform::Ensure(*object);
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetSizeDelta({200, 100});
    rect->SetAnchoredPosition({150 + column * ColumnSpacing, -(100 + row * RowSpacing)});
    object->AddComponent<Node>();
    ins.push_back(AddPort(*object, PolarityType::In, -100, 180));
    outs.push_back(AddPort(*object, PolarityType::Out, 100, 0));
  }

  Halfday::Graph::Port* AddPort(Engine::GameObject& node, Halfday::Graph::PolarityType polarity, float x, float angle) {
    auto object = Engine::GameObject::Create("Port", node.shared_from_this());
    auto rect = Engine::RectTransform::Ensure(*object);
    rect->SetSizeDelta({20, 20});
    rect->SetAnchoredPosition({x, 0});
    auto port = object->AddComponent<Halfday::Graph::Port>();
    port->SetPolarity(polarity);
    port->SetControlPointDistanceAngle(50, angle);
    return port.get();
  }

  void Connect(int c0, int r0, int c1, int r1) {
    outs[static_cast<std::size_t>(c0 * Rows + r0)]->ConnectTo(*ins[static_cast<std::size_t>(c1 * Rows + r1)]);
    ++connections;
  }
};

}  // namespace GraphTest
