// The graph model: connections by polarity, the lists and their events, the update hook.
#include "GraphFixture.h"

#include "core/events/GamePlayEvents.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace GraphTest {
namespace {

// Builds small graphs of nodes and ports and checks what joining, removing and selecting them
// leaves behind. SetUp makes the graph, tests add nodes and join their ports with ConnectTo, and
// Frames lets pending work run before the results are read. Results are read from three places
// that must agree: the shared lists on PLXSystemManager, the manager's local lists, and the hub
// events tallied by CountEvents. UpdateHook adds a run counter registered with PLXSystemManager,
// to tell work done at once from work left for the next frame.
class GraphModel : public GraphFixture {
 protected:
  void SetUp() override { MakeGraph(); }

  // Counts each kind of hub event.
  std::map<PLXEventType, int> events;
  // Counting starts with this call, so a test calls it after any setup whose events should stay
  // out of the totals. The listeners capture this fixture, and an event type that was not raised
  // reads as 0 through the map's operator[].
  void CountEvents() {
    for (auto type : {PLXEventType::ConnectionAdded, PLXEventType::ConnectionRemoved, PLXEventType::OnConnectionCreated,
                      PLXEventType::OnConnectionRemoved})
      PLXSystemManager::PLXEvents().StartListening(type, [this, type](IElement*) { ++events[type]; });
  }
};

TEST_F(GraphModel, NewConnectionPutsTheOutputSideFirst) {
  struct Case {
    PolarityType first, second;
    bool swapped;
  };
  // The pattern behind the table is a ranking of Out, then All, then In: the ports swap just when
  // the second ranks above the first. In with All swaps, All with In does not, and equal
  // polarities keep the order given.
  const Case cases[] = {
      {PolarityType::In, PolarityType::In, false},   {PolarityType::Out, PolarityType::In, false},
      {PolarityType::All, PolarityType::In, false},  {PolarityType::Out, PolarityType::Out, false},
      {PolarityType::In, PolarityType::Out, true},   {PolarityType::All, PolarityType::Out, true},
      {PolarityType::In, PolarityType::All, true},   {PolarityType::Out, PolarityType::All, false},
      {PolarityType::All, PolarityType::All, false},
  };
  NodeParts a = AddNode("A", {200, 200});
  NodeParts b = AddNode("B", {600, 200});
  int i = 0;
  for (const Case& c : cases) {
    // Each case gets its own pair of ports on the same two nodes, so no pair is already joined
    // while the expected ID stays the same throughout.
    Port* p = AddPort(a.node->Owner(), "p" + std::to_string(i), c.first, 0, 0);
    Port* q = AddPort(b.node->Owner(), "q" + std::to_string(i), c.second, 0, 0);
    ++i;
    auto connection = Connection::NewConnection(*p, *q);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->port0.get(), c.swapped ? q : p) << i;
    EXPECT_EQ(connection->port1.get(), c.swapped ? p : q) << i;
    // The id names the nodes in the order given, whatever was swapped.
    EXPECT_EQ(connection->ID(), "Connection (A - B)");
  }
  // NewConnection puts the connection in the shared list by itself, even for pairs such as In with
  // In, so nine cases leave nine entries.
  EXPECT_EQ(PLXSystemManager::Connections().size(), std::size(cases));
}

TEST_F(GraphModel, JoiningJoinedPortsReturnsTheConnectionOrReplacesIt) {
  NodeParts a = AddNode("A", {200, 200});
  NodeParts b = AddNode("B", {600, 200});
  CountEvents();
  auto first = a.out->ConnectTo(*b.in);
  EXPECT_EQ(events[PLXEventType::OnConnectionCreated], 1);
  // A hand-set ID marks this object: if the next join rebuilt or renamed the connection, the mark
  // would be lost.
  first->SetID("kept");
  // Either order finds it; nothing is raised, the id stays.
  EXPECT_EQ(b.in->ConnectTo(*a.out), first);
  EXPECT_EQ(first->ID(), "kept");
  EXPECT_EQ(events[PLXEventType::OnConnectionCreated], 1);

  // The first join went from output to input, so with this flag on, asking from the input side
  // counts as reversed. The old connection is removed with one event of each removal kind and a
  // new one is created, taking the created count from 1 to 2.
  manager->replaceConnectionByReverse = true;
  auto second = b.in->ConnectTo(*a.out);
  EXPECT_NE(second, first);
  EXPECT_EQ(events[PLXEventType::ConnectionRemoved], 1);
  EXPECT_EQ(events[PLXEventType::OnConnectionRemoved], 1);
  EXPECT_EQ(events[PLXEventType::OnConnectionCreated], 2);
  ASSERT_EQ(PLXSystemManager::Connections().size(), 1u);
  EXPECT_EQ(PLXSystemManager::Connections()[0], second);
  // The manager's local list has to drop the replaced connection too, not just the shared list.
  EXPECT_EQ(manager->localConnections, (std::vector<std::shared_ptr<Connection>>{second}));
}

TEST_F(GraphModel, APortWithoutANodeIsNamedNull) {
  NodeParts a = AddNode("A", {200, 200});
  // The port's object hangs directly under the manager with no Node component on it, which is what
  // produces "null" in the ID. Setting the polarity to In keeps A's output first.
  auto loose = Engine::GameObject::Create("Loose", manager->OwnerRef());
  Engine::RectTransform::Ensure(*loose);
  auto port = loose->AddComponent<Port>();
  port->SetPolarity(PolarityType::In);
  auto connection = a.out->ConnectTo(*port);
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->ID(), "Connection (A - null)");
}

TEST_F(GraphModel, MaxConnectionsLimitsTheSpots) {
  NodeParts a = AddNode("A", {200, 200});
  NodeParts b = AddNode("B", {600, 200});
  EXPECT_TRUE(a.out->HasSpots());
  a.out->ConnectTo(*b.in);
  EXPECT_TRUE(a.out->HasSpots());  // 0: no limit
  // The limit is compared with the current count at the time of the call, so changing it after
  // joining takes effect at once: one connection fills a limit of 1 and leaves a spot under 2.
  a.out->maxConnections = 1;
  EXPECT_FALSE(a.out->HasSpots());
  a.out->maxConnections = 2;
  EXPECT_TRUE(a.out->HasSpots());
}

TEST_F(GraphModel, RemovingANodeRemovesItsConnectionsAndResetsFarIcons) {
  NodeParts a = AddNode("A", {200, 200});
  NodeParts b = AddNode("B", {600, 200});
  NodeParts c = AddNode("C", {600, 600});
  a.out->ConnectTo(*b.in);
  a.out->ConnectTo(*c.in);
  c.out->ConnectTo(*b.in);
  Frames();
  Engine::Color connected{0.2f, 0.9f, 0.2f, 1};
  // The colour is set after the ports were joined, so UpdateIcon has to be called to put it on the
  // image.
  b.in->iconColorConnected = connected;
  b.in->UpdateIcon();
  CountEvents();
  a.node->Remove();
  Frames();
  // A took part in two of the three connections, A to B and A to C; C to B has to survive.
  EXPECT_EQ(events[PLXEventType::ConnectionRemoved], 2);
  EXPECT_EQ(events[PLXEventType::OnConnectionRemoved], 2);
  ASSERT_EQ(PLXSystemManager::Connections().size(), 1u);
  EXPECT_EQ(PLXSystemManager::Connections()[0]->port0.get(), c.out);
  EXPECT_EQ(c.in->image->GetColor(), c.in->iconColorDefault);  // nothing left at C's input
  EXPECT_EQ(b.in->image->GetColor(), connected);               // C still feeds B
  EXPECT_EQ(manager->localNodes.size(), 2u);
}

// Each port's lookups go through the manager's index by port: after every step of a mixed run
// of joins, reversed joins, removals and a node's destruction they must answer what a scan of
// the whole list answers, in its order.
TEST_F(GraphModel, PortLookupsAgreeWithTheListThroughAddsAndRemoves) {
  std::vector<NodeParts> nodes;
  for (int i = 0; i < 6; ++i) nodes.push_back(AddNode("N" + std::to_string(i), {200.0f + 150 * i, 200}));
  std::vector<Port*> ports;
  for (auto& n : nodes) ports.insert(ports.end(), {n.in, n.out});
  Frames();  // the ports' first icons
  // The reference answer: a plain walk over the shared list, slow but independent of the index
  // being tested.
  auto scanned = [](const Port* port) {
    std::vector<std::shared_ptr<Connection>> out;
    for (auto& c : PLXSystemManager::Connections())
      if (c->port0.get() == port || c->port1.get() == port) out.push_back(c);
    return out;
  };
  // Compares each live port's list, count and icon with the scan, then looks up each pair of
  // ports. A pair matches in either orientation and the earliest entry in the list wins; a port
  // paired with itself, or with one it is not joined to, must give null.
  auto check = [&](int step) {
    for (Port* p : ports) {
      if (p->IsDestroyed()) continue;
      const auto expected = scanned(p);
      EXPECT_EQ(p->Connections(), expected) << "step " << step << " port " << p->node->ID();
      EXPECT_EQ(p->ConnectionsCount(), static_cast<int>(expected.size())) << step;
      EXPECT_EQ(p->image->GetColor(), expected.empty() ? p->iconColorDefault : p->iconColorConnected) << step;
      for (Port* q : ports) {
        if (q->IsDestroyed()) continue;
        std::shared_ptr<Connection> first;
        for (auto& c : expected)
          if ((c->port0.get() == p && c->port1.get() == q) || (c->port0.get() == q && c->port1.get() == p)) {
            first = c;
            break;
          }
        EXPECT_EQ(Connection::GetConnection(*p, *q), first) << step;
      }
    }
  };
  // The icon check in the lambda picks its expected colour by whether the port has connections, so
  // it needs a connected colour to look for.
  for (Port* p : ports) p->iconColorConnected = {0.2f, 0.9f, 0.2f, 1};
  struct Step {
    int from, to;  // node indices: from's out to to's in; to < 0 removes from's first connection
  };
  // The fifth step repeats the first join and must change nothing. The step {1, -1} drops the join
  // from 1 to 2, and {0, -1} drops 0 to 1, the older of node 0's two outputs, leaving 0 to 2.
  const Step steps[] = {{0, 1}, {0, 2}, {1, 2}, {2, 3}, {0, 1}, {3, 4}, {1, -1}, {4, 5}, {2, 5}, {0, -1}, {5, 0}};
  int step = 0;
  for (const Step& s : steps) {
    // The removal branch holds its own copy of the port's list while Remove changes the graph, and
    // an empty list turns the step into a no-op.
    if (s.to >= 0) nodes[s.from].out->ConnectTo(*nodes[s.to].in);
    else if (auto list = nodes[s.from].out->Connections(); !list.empty()) list.front()->Remove();
    check(++step);
  }
  // Reversed joins replace: the old connection leaves both ports' lists.
  manager->replaceConnectionByReverse = true;
  nodes[2].in->ConnectTo(*nodes[1].out);
  check(++step);
  // A node's destruction takes its ports' connections with it (and frees its ports: they leave
  // the checked list first).
  std::erase_if(ports, [&](Port* p) { return p == nodes[2].in || p == nodes[2].out; });
  nodes[2].node->Remove();
  Frames();
  check(++step);
  // Node 1's output led only to node 2. The joins 3 to 4, 4 to 5 and 5 to 0 do not touch node 2,
  // so the shared list is not empty.
  EXPECT_EQ(nodes[1].out->ConnectionsCount(), 0);
  EXPECT_FALSE(PLXSystemManager::Connections().empty());
}

TEST_F(GraphModel, TheFirstGraphManagerMakesTheOnlySystemManager) {
  auto other = Engine::GameObject::Create("Second graph", canvas);
  Engine::RectTransform::Ensure(*other);
  other->AddComponent<GraphManager>();
  EXPECT_EQ(runtime.Scenes().CountAll<PLXSystemManager>(), 1);
  EXPECT_EQ(PLXSystemManager::GraphManagers().size(), 2u);
}

TEST_F(GraphModel, ControlPointAndPortPlacement) {
  NodeParts a = AddNode("A", {200, 200});
  // Distance and angle are polar coordinates in degrees: 50 at 180 gives (50 cos 180, 50 sin 180)
  // = (-50, 0).
  a.in->SetControlPointDistanceAngle(50, 180);
  Engine::Vector3 local = a.in->controlPoint->LocalPosition();
  EXPECT_NEAR(local.x, -50, 1e-4);
  EXPECT_NEAR(local.y, 0, 1e-4);
  EXPECT_NEAR(a.in->GetControlPointAngle(), 180, 1e-3);
  // With true, x is a fraction across the node: 0.5 lands on its middle and 0 on its left edge,
  // 100 units to the left.
  a.in->SetLocalPositionX(0.5f, true);
  EXPECT_NEAR(Engine::RectTransform::Of(a.in->Owner())->LocalPivotPosition().x, 0, 1e-4);
  a.in->SetLocalPositionX(0, true);
  EXPECT_NEAR(Engine::RectTransform::Of(a.in->Owner())->LocalPivotPosition().x, -100, 1e-4);
}

TEST_F(GraphModel, SelectionIsSharedAndUnselectResetsTheLineColour) {
  NodeParts a = AddNode("A", {200, 200});
  NodeParts b = AddNode("B", {600, 200});
  auto connection = a.out->ConnectTo(*b.in);
  connection->Select();
  a.node->Select();
  // Selecting the node twice must add it once, so the list holds two elements: the connection and
  // the node.
  a.node->Select();
  EXPECT_EQ(PLXSystemManager::SelectedElements().size(), 2u);
  EXPECT_EQ(connection->line.color, connection->selectedColor);
  connection->Unselect();
  a.node->Unselect();
  EXPECT_TRUE(PLXSystemManager::SelectedElements().empty());
  connection->line.color = {0, 0, 0, 1};
  connection->Unselect();  // not selected: still back to its default colour
  EXPECT_EQ(connection->line.color, connection->defaultColor);
}

class UpdateHook : public GraphModel {
 protected:
  int runs = 0;
  // The base SetUp has to come first, because adding the GraphManager is what brings the system
  // manager into being.
  void SetUp() override {
    GraphModel::SetUp();
    PLXSystemManager::AddToUpdate(this, [this] { ++runs; });
  }
  // The registered callback captures this fixture, so it must be gone before the fixture is
  // destroyed.
  void TearDown() override { PLXSystemManager::RemoveFromUpdate(this); }
};

TEST_F(UpdateHook, RunsOnceOnTheFirstFrameThenOnlyOnRequest) {
  Frames();
  EXPECT_EQ(runs, 1);
  Frames(5);
  EXPECT_EQ(runs, 1);
}

TEST_F(UpdateHook, RequestsInOneFrameCoalesceAndPublishesRunAtOnce) {
  Frames();
  runs = 0;
  // These calls only leave a mark, so the count stays 0 until the next frame turns all three into
  // one run.
  for (int i = 0; i < 3; ++i) PLXSystemManager::ChangeIsUpdateLine();
  EXPECT_EQ(runs, 0);
  Frames();
  EXPECT_EQ(runs, 1);
  // Publishing runs the subscribers inside OnNext, so three publishes add three runs to the
  // earlier one. The frame after adds none, as nothing is left pending.
  for (int i = 0; i < 3; ++i) Halfday::GamePlayEvents::UpdateLineRequest().OnNext(Engine::Unit{});
  EXPECT_EQ(runs, 4);
  Frames();
  EXPECT_EQ(runs, 4);
}

TEST_F(UpdateHook, ASubscriberThatRequestsAgainIsServedNextFrameNotReentered) {
  Frames();
  int depth = 0, deepest = 0, asks = 0;
  // The address of depth serves as the registration key. A nested call would raise depth to 2 and
  // be kept in deepest; only the first call asks again, which keeps the exchange from going on for
  // ever.
  PLXSystemManager::AddToUpdate(&depth, [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    if (asks++ == 0) Halfday::GamePlayEvents::UpdateLineRequest().OnNext(Engine::Unit{});
    --depth;
  });
  runs = 0;
  Halfday::GamePlayEvents::UpdateLineRequest().OnNext(Engine::Unit{});
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(runs, 1);
  Frames();
  EXPECT_EQ(runs, 2);
  Frames();
  EXPECT_EQ(runs, 2);
  // The callback refers to locals of this test, so it is removed before they go out of scope.
  PLXSystemManager::RemoveFromUpdate(&depth);
}

TEST_F(UpdateHook, ADirtyMarkDuringAFillIsServedNextFrame) {
  Frames();
  int fills = 0;
  // Only the first fill marks the renderer dirty again. That mark must outlive the fill that set
  // it, giving a second fill one frame later and no third.
  Lines().OnPopulateMeshAddListener(&fills, [&] {
    if (fills++ == 0) Lines().SetVerticesDirty();
  });
  Lines().SetVerticesDirty();
  Frames();
  EXPECT_EQ(fills, 1);
  EXPECT_TRUE(Lines().IsDirty());
  Frames();
  EXPECT_EQ(fills, 2);
  Frames(3);
  EXPECT_EQ(fills, 2);
}

}  // namespace
}  // namespace GraphTest
