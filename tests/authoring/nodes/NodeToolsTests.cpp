// The developer node tools on a live flowchart: nodes cloned from the shipped templates under a
// canvas, acted on through the graph kit's node list.
#include "authoring/nodes/CreateNodeConnection.h"
#include "authoring/nodes/NodeTools.h"
#include "authoring/nodes/RectAutoBounds.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "tests/flowchart/nodes/NodeFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Halfday::TimelineNodeController;

// Builds a small live graph of two template nodes and one bare node, then runs each developer tool
// on it and checks the nodes afterwards. The tools sit on the canvas and find their nodes through
// the graph kit's list, so the kit's manager and the nodes must exist, and a frame must have run,
// before a tool is used. The bare node shows how the tools treat an entry without the node
// components. Node creation and bounds work on objects their own tests add under the same canvas.
class NodeToolsTest : public ::testing::Test {
 protected:
  NodeToolsTest() {
    Engine::GameObject::Create("PLXSystemManager")->AddComponent<Halfday::Graph::PLXSystemManager>();
    for (const char* name : {"Teyra_Prologue_S1", "Teyra_Prologue_S2"}) _nodes.push_back(_scene.Node(name));
    // A bare node: in the kit's list, without the node components.
    _bare = Engine::GameObject::Create("Bare", _scene.Canvas);
    Engine::RectTransform::Ensure(*_bare);
    _bare->AddComponent<Halfday::Graph::Node>();
    _scene.Tick();
    _tools = _scene.Canvas->AddComponent<Halfday::NodeTools>();
  }
  // Declared first and so destroyed last, after the references to objects made in it.
  NodeTests::NodeScene _scene;
  std::vector<Engine::Ref<TimelineNodeController>> _nodes;
  Engine::Ref<Engine::GameObject> _bare;
  Engine::Ref<Halfday::NodeTools> _tools;
};

TEST_F(NodeToolsTest, ShowHideAndUnlockEveryNode) {
  // Two template nodes and the bare one; the tools have to step over the bare one without failing.
  ASSERT_GE(Halfday::Graph::PLXSystemManager::Nodes().size(), 3u);
  _tools->ShowAllNodes(false);
  for (const auto& node : _nodes) EXPECT_FALSE(node->IsChildActive());
  _tools->ShowAllNodes(true);
  for (const auto& node : _nodes) EXPECT_TRUE(node->IsChildActive());
  // Hidden again, so that the children found active afterwards were shown by the unlocking itself.
  _tools->ShowAllNodes(false);
  _tools->UnlockAllNodes();
  for (const auto& node : _nodes) EXPECT_TRUE(node->IsChildActive());
}

TEST_F(NodeToolsTest, PortsAreRenamedAfterTheirObjectsAndBareNodesReported) {
  auto node = _nodes[0]->Owner().GetComponent<Halfday::Graph::Node>();
  node->SetID("stale");
  _tools->UpdatePort();
  EXPECT_EQ(node->ID(), "Teyra_Prologue_S1");
  // Made stale a second time, since the first tool has already corrected it and the second must
  // prove itself.
  node->SetID("stale");
  // The capture starts after the first tool has run, so the report about the bare node comes from
  // the second.
  TestSupport::LogCapture log;
  _scene.Canvas->AddComponent<Halfday::NodeUpdatePort>()->UpdatePorts();
  EXPECT_EQ(node->ID(), "Teyra_Prologue_S1");
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "not contain updateportid Bare"));
}

TEST_F(NodeToolsTest, NodesAreMadeOnePerKey) {
  auto maker = _scene.Canvas->AddComponent<Halfday::CreateNodeConnection>();
  // A live node of the scene serves as the prefab, so the copies carry its controller, which the
  // last check looks for.
  maker->_uiNodePrefab = _nodes[1]->Owner().shared_from_this();
  auto parent = Engine::GameObject::Create("Made", _scene.Canvas);
  maker->_parent = parent;
  maker->_dataDictionary = {{"Key_A", "x"}, {"Key_B", "y"}};
  maker->CreateNode();
  ASSERT_EQ(parent->Children().size(), 2u);
  EXPECT_EQ(parent->Children()[0]->Name(), "Key_A");
  EXPECT_EQ(parent->Children()[1]->Name(), "Key_B");
  EXPECT_TRUE(parent->Children()[1]->GetComponent<TimelineNodeController>());
}

TEST_F(NodeToolsTest, BoundsSpanTheChildRectangles) {
  auto layout = Engine::GameObject::Create("Layout", _scene.Canvas);
  auto rect = Engine::RectTransform::Ensure(*layout);
  auto bounds = layout->AddComponent<Halfday::RectAutoBounds>();
  EXPECT_FALSE(bounds->Measure());  // no children: nothing
  // Each pair is a centre and a width: -100 with 40 covers -120 to -80, and 100 with 60 covers 70
  // to 130. The span is 250 and its middle (-120 + 130) / 2 = 5. Vertically both cover 0 to 20,
  // which gives height 20 and middle 10.
  for (auto [x, w] : {std::pair{-100.0f, 40.0f}, std::pair{100.0f, 60.0f}}) {
    auto child = Engine::GameObject::Create("Child", layout);
    auto childRect = Engine::RectTransform::Ensure(*child);
    childRect->SetSizeDelta({w, 20});
    childRect->SetAnchoredPosition({x, 10});
  }
  auto measured = bounds->Measure();
  ASSERT_TRUE(measured);
  EXPECT_NEAR(measured->Size.x, 250, 1e-3);  // -120 .. 130
  EXPECT_NEAR(measured->Size.y, 20, 1e-3);
  const auto local = measured->LocalCenter;
  EXPECT_NEAR(local.x, 5, 1e-3);
  EXPECT_NEAR(local.y, 10, 1e-3);
}

}  // namespace
