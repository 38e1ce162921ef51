#pragma once
// A runtime on the virtual clock with a null renderer, and a small graph on an overlay canvas:
// nodes with an in port (left) and an out port (right), each with its control point 50 units
// out, joined by connections of the graph manager's template.
#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"

#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

namespace GraphTest {

using namespace Halfday::Graph;
using Engine::Ref;
using Engine::Vector2;

struct NodeParts {
  Node* node;
  Port* in;
  Port* out;
};

class GraphFixture : public ::testing::Test {
 protected:
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{1080, 1920};
  Engine::UISystem ui{runtime, &renderer};
  Ref<Engine::GameObject> canvas;
  Ref<Engine::GameObject> content;
  GraphManager* manager = nullptr;

  // canvas → content (the scaled, panned root) → graph manager with its nodes.
  void MakeGraph(bool compensate = true) {
    canvas = Engine::GameObject::Create("Canvas");
    Engine::RectTransform::Ensure(*canvas);
    canvas->AddComponent<Engine::Canvas>();
    content = Engine::GameObject::Create("Content", canvas);
    auto rect = Engine::RectTransform::Ensure(*content);
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetPivot({0, 1});
    rect->SetSizeDelta({4000, 3000});
    auto graph = Engine::GameObject::Create("Graph", content);
    Engine::RectTransform::Ensure(*graph)->Stretch();
    auto rendererObject = Engine::GameObject::Create("Lines", graph);
    Engine::RectTransform::Ensure(*rendererObject);
    auto lines = rendererObject->AddComponent<PLXLineRenderer>();
    lines->SetCompensateScaleOfParents(compensate);
    manager = graph->AddComponent<GraphManager>().get();
  }

  // A node of 200 by 100 whose centre is at (x, y) from the graph's top left.
  NodeParts AddNode(const std::string& name, Vector2 centre) {
    auto object = Engine::GameObject::Create(name, manager->OwnerRef());
    auto rect = Engine::RectTransform::Ensure(*object);
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetSizeDelta({200, 100});
    rect->SetAnchoredPosition({centre.x, -centre.y});
    auto node = object->AddComponent<Node>();
    Port* in = AddPort(*object, "In", PolarityType::In, -100, 180);
    Port* out = AddPort(*object, "Out", PolarityType::Out, 100, 0);
    return {node.get(), in, out};
  }

  Port* AddPort(Engine::GameObject& node, const std::string& name, PolarityType polarity, float x, float angle) {
    auto object = Engine::GameObject::Create(name, node.shared_from_this());
    auto rect = Engine::RectTransform::Ensure(*object);
    rect->SetSizeDelta({20, 20});
    rect->SetAnchoredPosition({x, 0});
    auto port = object->AddComponent<Port>();
    port->SetPolarity(polarity);
    port->SetControlPointDistanceAngle(50, angle);
    return port.get();
  }

  PLXLineRenderer& Lines() { return *manager->lineRenderer; }

  // Runs frames until the hook, layout and meshes have settled.
  void Frames(int n = 1) { runtime.TickFrames(n); }
};

inline Vector2 WorldOf(const Engine::Component& c) { return Engine::RectTransform::Of(c.Owner())->WorldPosition(); }

}  // namespace GraphTest
