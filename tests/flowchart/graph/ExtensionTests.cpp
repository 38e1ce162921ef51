// The kit's extensions: connection label rules, node alignment and the label's placement.
#include "tests/flowchart/graph/GraphFixture.h"

#include "flowchart/graph/ConnectionLabel.h"
#include "flowchart/graph/ConnectionLabelRule.h"
#include "flowchart/graph/NodesAlignment.h"

#include "tests/support/LogCapture.h"

#include <cmath>

namespace GraphTest {
namespace {

// Checks how label rules name new connections and how selected nodes are aligned or spread out. A
// rule is a component in the scene: ConnectTo makes a connection, the rule present sets its text,
// and the tests read it back at once without running a frame. Nodes A and B carry ids because two
// of the rules build their text from them. The alignment half places nodes at known positions,
// runs one operation and compares the positions afterwards.
class LabelRules : public GraphFixture {
 protected:
  NodeParts a, b;
  void SetUp() override {
    MakeGraph();
    a = AddNode("A", {300, 300});
    b = AddNode("B", {800, 300});
    a.node->SetID("A");
    b.node->SetID("B");
    Frames(1);
  }
  template <typename Rule>
  Rule& AddRule() {
    // The flag is static and is read when a rule wakes, so it has to be off before AddComponent.
    ConnectionLabelRule::warnMultipleRulesInScene = false;
    return *Engine::GameObject::Create("Rule")->AddComponent<Rule>();
  }
  // A missing connection and a missing label both read as "(none)", so a failed check prints a
  // text and no null pointer is followed.
  static std::string LabelOf(const std::shared_ptr<Connection>& c) { return c && c->label ? c->label->text() : "(none)"; }
};

TEST_F(LabelRules, EachRuleLabelsANewConnection) {
  {
    auto& rule = AddRule<FixedLabelRule>();
    EXPECT_EQ(LabelOf(a.out->ConnectTo(*b.in)), "Connection");
    // The rule goes, and a frame runs, before the next one is added; with both alive, each would
    // write its text on the new connection.
    Engine::GameObject::Destroy(rule.OwnerRef());
    Frames(1);
  }
  {
    auto& rule = AddRule<StartNodeIDRule>();
    EXPECT_EQ(LabelOf(b.out->ConnectTo(*a.in)), "B");
    Engine::GameObject::Destroy(rule.OwnerRef());
    Frames(1);
  }
  // Remove takes entries out of the live list, so the loop walks a copy. Clearing the B to A line
  // lets the last connect make a new connection to label.
  for (auto& listed : std::vector(PLXSystemManager::Connections())) listed->Remove();
  AddRule<StartPlusEndNodeIDsRule>();
  EXPECT_EQ(LabelOf(a.in->ConnectTo(*b.out)), "B : A") << "port0 is the output side";
}

TEST_F(LabelRules, AConnectionAlreadyListedIsNotLabelledAgain) {
  auto& rule = AddRule<FixedLabelRule>();
  auto connection = a.out->ConnectTo(*b.in);
  rule.label = "again";
  // Joining a pair that is already joined returns the existing connection, so the rule's new text
  // has nothing to act on.
  EXPECT_EQ(a.out->ConnectTo(*b.in), connection);
  EXPECT_EQ(LabelOf(connection), "Connection");
}

TEST_F(LabelRules, StartNodeByPolarities) {
  using P = PolarityType;
  struct Case {
    P first, second;
    bool firstStarts;
  };
  // Out comes before All and All before In; on a tie the first port starts. So In with All starts
  // at the second port, and All with In at the first.
  const Case cases[] = {
      {P::Out, P::In, true},  {P::Out, P::Out, true}, {P::Out, P::All, true}, {P::In, P::Out, false},
      {P::All, P::Out, false}, {P::In, P::All, false}, {P::In, P::In, true},  {P::All, P::In, true},
      {P::All, P::All, true},
  };
  for (const auto& k : cases) {
    // The connection is put together by hand, so pairs such as Out with Out can be tested without
    // ConnectTo having to join them.
    Connection c;
    c.port0 = std::static_pointer_cast<Port>(a.out->shared_from_this());
    c.port1 = std::static_pointer_cast<Port>(b.in->shared_from_this());
    a.out->SetPolarity(k.first);
    b.in->SetPolarity(k.second);
    EXPECT_EQ(StartNodeIDRule::StartNode(c), k.firstStarts ? a.node : b.node)
        << static_cast<int>(k.first) << "," << static_cast<int>(k.second);
  }
}

TEST_F(LabelRules, TwoRulesWarnOnWakeAndTheLastTextStays) {
  TestSupport::LogCapture log;
  ConnectionLabelRule::warnMultipleRulesInScene = true;
  Engine::GameObject::Create("First")->AddComponent<FixedLabelRule>();
  Engine::GameObject::Create("Second")->AddComponent<StartNodeIDRule>();
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "There are multiple Connection Label Rules in the scene"));
  // Both rules write to the new connection: the first sets "Connection", then the second replaces
  // it with the start node's id, "A".
  EXPECT_EQ(LabelOf(a.out->ConnectTo(*b.in)), "A");
  // The static flag outlives this test, so it is put back for the ones that follow.
  ConnectionLabelRule::warnMultipleRulesInScene = false;
}

TEST_F(LabelRules, LabelSitsOnTheLineMiddleAndKeepsItsSizeUnderZoom) {
  AddRule<FixedLabelRule>();
  content->LocalTransform().LocalScale = {2, 2, 1};
  // The zoom has just changed; marking the lines and running two frames lets the renderer take up
  // the new scale before the connection is made.
  PLXSystemManager::ChangeIsUpdateLine();
  Frames(2);
  auto connection = a.out->ConnectTo(*b.in);
  ASSERT_TRUE(connection->label);
  Vector2 middle = connection->line.LerpLine(0.5f).point;
  Vector2 at = WorldOf(*connection->label);
  EXPECT_NEAR(at.x, middle.x, 0.01);
  EXPECT_NEAR(at.y, middle.y, 0.01);
  float r = Lines().RectScaleX();
  // The label's own scale is the inverse of the renderer's, so the two cancel out: a factor of 2
  // would give 0.5.
  EXPECT_FLOAT_EQ(connection->label->Owner().LocalTransform().LocalScale.x, 1 / r);
  connection->Remove();
  Frames(1);
  EXPECT_TRUE(connection->label->IsDestroyed()) << "the label goes with its connection";
}

class Alignment : public GraphFixture {
 protected:
  void SetUp() override { MakeGraph(); }
  // Nodes whose rectangles' local y (up) are the given values, with the given heights.
  std::vector<Node*> Column(std::vector<float> ys, std::vector<float> heights) {
    std::vector<Node*> nodes;
    for (std::size_t i = 0; i < ys.size(); ++i) {
      NodeParts n = AddNode("N" + std::to_string(i), {500, 0});
      // The size is set before the position is read, so the shift below is worked out for the
      // final rectangle.
      n.node->Rect().SetSizeDelta({200, heights[i]});
      Vector2 local = n.node->Rect().LocalPivotPosition();
      // Moves the node by the difference between wanted and present local y: one that reads -1500
      // and should be at 50 goes up by 1550.
      n.node->Rect().SetAnchoredPosition(n.node->Rect().AnchoredPosition() + Vector2{0, ys[i] - local.y});
      nodes.push_back(n.node);
    }
    return nodes;
  }
  // Values come back in the order the nodes were given, not by height, which is why the unordered
  // case expects 400, 0, 200.
  static std::vector<float> Ys(const std::vector<Node*>& nodes) {
    std::vector<float> out;
    for (Node* n : nodes) out.push_back(n->Rect().LocalPivotPosition().y);
    return out;
  }
};

TEST_F(Alignment, DistributeCentresAndSpaces) {
  struct Case {
    const char* name;
    void (*operation)(const std::vector<Node*>&);
    std::vector<float> ys, heights, expected;
  };
  // The outer nodes stay and the middle one moves. With heights 100, 300, 100 at 0, 50, 100 the
  // span is -50 to 150, or 200, and the gaps are (200 - 500) / 2 = -150: the middle node starts at
  // 50 - 150 = -100 and its centre is at 50.
  const std::vector<Case> cases = {
      {"centres", NodesAlignment::DistributeEvenCenterVertical, {0, 50, 400}, {100, 100, 100}, {0, 200, 400}},
      {"centres, given out of order", NodesAlignment::DistributeEvenCenterVertical, {400, 0, 50}, {100, 100, 100},
       {400, 0, 200}},
      {"spaces, equal heights", NodesAlignment::DistributeEvenSpaceVertical, {0, 50, 400}, {100, 100, 100}, {0, 200, 400}},
      {"spaces, 100/300/100: gaps of 0", NodesAlignment::DistributeEvenSpaceVertical, {0, 50, 400}, {100, 300, 100},
       {0, 200, 400}},
      {"spaces, taller than the span", NodesAlignment::DistributeEvenSpaceVertical, {0, 10, 100}, {100, 300, 100},
       {0, 50, 100}},
      {"one node", NodesAlignment::DistributeEvenCenterVertical, {50}, {100}, {50}},
  };
  for (const auto& k : cases) {
    auto nodes = Column(k.ys, k.heights);
    k.operation(nodes);
    EXPECT_EQ(Ys(nodes), k.expected) << k.name;
    // Destroyed at once, so no node of this case is left when the next one builds its column.
    for (Node* n : nodes) Engine::GameObject::DestroyImmediate(n->OwnerRef());
  }
}

TEST_F(Alignment, AlignToTheMeanAndMoveTheLines) {
  NodeParts a = AddNode("A", {100, 100}), b = AddNode("B", {500, 300}), c = AddNode("C", {900, 800});
  auto ab = a.out->ConnectTo(*b.in);
  const Vector2 before = ab->line.Points().front();
  a.node->Select();
  b.node->Select();
  c.node->Select();
  // Works on the selection: the mean x is (100 + 500 + 900) / 3 = 500.
  NodesAlignment::AlignVertical();
  EXPECT_FLOAT_EQ(WorldOf(*a.node).x, 500);
  EXPECT_FLOAT_EQ(WorldOf(*c.node).x, 500);
  EXPECT_FLOAT_EQ(WorldOf(*c.node).y, 1920 - 800) << "y stays";
  // No frame has run since the move, so the operation itself must have updated the line's points.
  EXPECT_NE(ab->line.Points().front(), before) << "the lines follow";
  NodesAlignment::AlignHorizontal();
  // The mean depth is (100 + 300 + 800) / 3 = 400 from the top, and world y counts up from the
  // bottom of a 1920 high canvas.
  EXPECT_FLOAT_EQ(WorldOf(*a.node).y, 1920 - 400);
  // One node: nothing moves.
  c.node->Unselect();
  b.node->Unselect();
  const Vector2 alone = WorldOf(*a.node);
  NodesAlignment::AlignVertical();
  NodesAlignment::DistributeEvenSpaceHorizontal();
  EXPECT_EQ(WorldOf(*a.node), alone);
}

}  // namespace
}  // namespace GraphTest
