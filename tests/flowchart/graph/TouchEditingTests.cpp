// Touch editing of the kit's graphs, headless on the virtual clock: the input source's drag
// threshold, picking order, the port search rules, taps and the aux key, port and connection
// drags, rectangle selection and the walks over the selection.
#include "tests/flowchart/graph/EditingFixture.h"

#include "flowchart/graph/PortMatchRule.h"
#include "flowchart/graph/Raycaster.h"

#include <algorithm>

namespace GraphTest {
namespace {

using Engine::Input::DeviceKind;

// The tests share three nodes: a and b stand at the same height, so a line from a's out to b's in
// ends level, and c stands lower for a second target. NearBIn and Empty give points that hit only
// a line and nothing at all; moving a node here changes what those points pick.
class TouchEditing : public EditingFixture {
 protected:
  NodeParts a, b, c;
  // The base fixture's SetUp has to run before any node is added. The two frames then pass before
  // a test reads a position or picks an element.
  void SetUp() override {
    EditingFixture::SetUp();
    a = AddEditableNode("A", {300, 300});
    b = AddEditableNode("B", {800, 300});
    c = AddEditableNode("C", {800, 800});
    Frames(2);
  }
  // A point on the straight last leg of a's out to b's in, 18 px before b's in port (off the
  // port and off both nodes).
  Vector2 NearBIn() { return WorldOf(*b.in) - Vector2{18, 0}; }
  // The empty taps, the rectangle's clearing tap and the releases over nothing all use this point.
  // A node or line laid across it would turn them into picks.
  Vector2 Empty() { return {60, 1850}; }
};

// The distance is taken from the point of the press, and a drag goes on firing while the finger
// stays away from it, whether or not it moved since the last run.
TEST_F(TouchEditing, DragStartsOnlyPastATenthOfAPixelAndRepeatsEveryHookRun) {
  int downs = 0, drags = 0, ups = 0;
  Source().e_OnPointerDown.Add([&] { ++downs; });
  Source().e_OnDrag.Add([&] { ++drags; });
  Source().e_OnPointerUp.Add([&] { ++ups; });
  Press(Empty());
  MoveTo(Empty() + Vector2{0.1f, 0});
  EXPECT_EQ(drags, 0) << "0.1 px is not a drag";
  MoveTo(Empty() + Vector2{0.2f, 0});
  EXPECT_EQ(drags, 1);
  Step();  // held still, still away from where it went down
  EXPECT_EQ(drags, 2);
  runtime.Tick();  // no hook run: the touch is not read
  EXPECT_EQ(drags, 2);
  // The finger is lifted where it went down, and the press still ends in exactly one up event.
  Release(Empty());
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
}

TEST_F(TouchEditing, PicksPortOverNodeOverLineAndSkipsDisabledElements) {
  auto connection = a.out->ConnectTo(*b.in);
  Frames(1);
  // All three elements lie under this one point, so switching one off must uncover the next and
  // not lose the rest.
  const Vector2 at = WorldOf(*b.in);  // the port, on the node's edge, at the line's end
  struct Case {
    const char* name;
    bool portOff, nodeOff, lineOff;
    std::vector<IElement*> expected;
  };
  // The expected lists are compared element by element, so their order counts as well as their
  // content: port, then node, then line, with a disabled element simply left out.
  const std::vector<Case> cases = {
      {"all pickable", false, false, false, {b.in, b.node, connection.get()}},
      {"port disabled", true, false, false, {b.node, connection.get()}},
      {"node disabled", false, true, false, {b.in, connection.get()}},
      {"line disabled", false, false, true, {b.in, b.node}},
      {"all disabled", true, true, true, {}},
  };
  // Each row sets all three switches, also back to false, so no row inherits a disabled element
  // from the one before.
  for (const auto& k : cases) {
    b.in->SetDisableClick(k.portOff);
    b.node->SetDisableClick(k.nodeOff);
    connection->SetDisableClick(k.lineOff);
    auto got = Raycaster::OrderedElementsAtPosition(*manager, {at.x, at.y, 0}, {at.x, at.y, 0});
    EXPECT_EQ(got, k.expected) << k.name;
  }
}

TEST_F(TouchEditing, PicksTheLineWithinTheDetectionDistanceOnly) {
  auto connection = a.out->ConnectTo(*b.in);
  Frames(1);
  // The line is level at this point, so an offset in y is the distance to it: 14 is within the
  // limit of 15, 16 is outside.
  Vector2 on = NearBIn();
  EXPECT_EQ(Raycaster::FindClosestConnectionToPosition(*manager, on + Vector2{0, 14}, 15), connection.get());
  EXPECT_EQ(Raycaster::FindClosestConnectionToPosition(*manager, on + Vector2{0, 16}, 15), nullptr);
  // The content pans; the line is drawn along with it before its points are taken again.
  auto rect = Engine::RectTransform::Of(*content);
  // No frame passes between the pan and the two searches, so the search itself has to work with
  // the line's moved points. The old place is then 100 px from the line, far beyond 15.
  rect->SetAnchoredPosition(rect->AnchoredPosition() + Vector2{0, 100});
  EXPECT_EQ(Raycaster::FindClosestConnectionToPosition(*manager, on + Vector2{0, 100}, 15), connection.get());
  EXPECT_EQ(Raycaster::FindClosestConnectionToPosition(*manager, on, 15), nullptr);
}

// A rule that looks at the ids alone. The test makes it refuse with the ports' usual ids and
// accept once b's in port is given the id of a's out port.
class AcceptEqualIds : public PortMatchRule {
 public:
  bool ExecuteRule(const Port& dragged, const Port& found) override { return dragged.ID() == found.ID(); }
};

// The search is asked directly through the manager's pointer, without a press or a drag, so each
// row checks one rule apart from the rest of the touch handling.
TEST_F(TouchEditing, PortSearchFollowsPolarityLimitsSelfConnectionAndTheMatchRule) {
  auto& mouse = input.AddDevice(DeviceKind::Mouse);
  Port* all = AddPort(b.node->Owner(), "All", PolarityType::All, 0, 90);
  // The tick comes between setting the position and the search, so that the pointer has taken in
  // the new place before it is asked what lies there.
  auto over = [&](Port& target) {
    input.SetVector(mouse, "position", WorldOf(target));
    runtime.Tick();
  };
  struct Case {
    const char* name;
    Port* dragged;
    Port* target;
    std::function<void()> arrange;
    bool found;
  };
  // The arrangements are functions because they must run at their own row's turn. Done while the
  // table is built, they would all be in force together and the first rows would fail.
  const std::vector<Case> cases = {
      {"out to in", a.out, b.in, [] {}, true},
      {"out to out", a.out, b.out, [] {}, false},
      {"out to all", a.out, all, [] {}, true},
      {"in to all", a.in, all, [] {}, true},
      {"to itself", a.out, a.out, [] {}, false},
      {"own node, self-connection on", a.out, a.in, [] {}, true},
      {"own node, self-connection off", a.out, a.in, [&] { a.node->enableSelfConnection = false; }, false},
      {"target full", a.out, b.in,
       [&] {
         // The line from c takes the only place on b's in port. The dragged port has no line, so
         // only the target's limit can refuse here.
         b.in->maxConnections = 1;
         c.out->ConnectTo(*b.in);
       },
       false},
      {"dragged full", a.out, b.in,
       [&] {
         // The other way round: a's out port has used its single place on c, while b's in port is
         // still free.
         a.out->maxConnections = 1;
         a.out->ConnectTo(*c.in);
       },
       false},
      {"target unclickable", a.out, b.in, [&] { b.in->SetDisableClick(true); }, false},
      {"rule refuses", a.out, b.in, [&] { a.node->Owner().AddComponent<AcceptEqualIds>(); }, false},
      {"rule accepts", a.out, b.in,
       [&] {
         // The rule sits on the node of the dragged port, not on that of the port found.
         a.node->Owner().AddComponent<AcceptEqualIds>();
         b.in->SetID(a.out->ID());
       },
       true},
  };
  for (const auto& k : cases) {
    k.arrange();
    over(*k.target);
    Port* got = manager->pointer.RaycastPortOfOppositPolarity(*k.dragged);
    EXPECT_EQ(got, k.found ? k.target : nullptr) << k.name;
    // Undo the arrangement for the next case.
    a.node->enableSelfConnection = true;
    // A maximum of 0 sets no limit: the last row runs after this reset and still finds its port.
    a.out->maxConnections = b.in->maxConnections = 0;
    b.in->SetDisableClick(false);
    b.in->SetID("In");
    for (auto& rule : a.node->Owner().GetComponents<AcceptEqualIds>()) Engine::GameObject::Destroy(rule);
    // The loop runs over a copy, because Remove takes the connection out of the list being read
    // and would upset a loop over the list itself.
    for (auto& listed : std::vector(PLXSystemManager::Connections())) listed->Remove();
    Frames(1);
  }
}

TEST_F(TouchEditing, DraggingOutOfAPortConnectsToThePortItIsReleasedOver) {
  // The press picks the port, and the moves that follow search from it. An out port under the
  // finger is passed over, an in port is remembered as the closest found and is what the release
  // connects to.
  Press(WorldOf(*a.out));
  MoveTo(WorldOf(*b.out));
  EXPECT_EQ(b.out->ClosestFoundPort(), nullptr) << "out over out finds nothing";
  MoveTo(WorldOf(*b.in));
  EXPECT_EQ(a.out->ClosestFoundPort(), b.in);
  EXPECT_FALSE(manager->ghostConnectionLine.Points().empty());
  Release(WorldOf(*b.in));
  EXPECT_TRUE(manager->ghostConnectionLine.Points().empty());
  auto made = Connection::GetConnection(*a.out, *b.in);
  ASSERT_NE(made, nullptr);
  // The port the drag began on becomes port0, so the direction of the drag decides the order of
  // the ends.
  EXPECT_EQ(made->port0.get(), a.out);
  EXPECT_EQ(PLXSystemManager::Connections().size(), 1u);
  EXPECT_EQ(PLXSystemManager::ClickedElement(), nullptr);

  // Released over empty space: nothing more.
  Press(WorldOf(*c.out));
  MoveTo(Empty());
  Release(Empty());
  EXPECT_EQ(PLXSystemManager::Connections().size(), 1u);
}

TEST_F(TouchEditing, DraggingAConnectionDetachesItsNearerEnd) {
  struct Case {
    const char* name;
    bool overPort;
  };
  // Both cases begin with a new line from a to b and end by removing what is left, so the counts
  // of 1 and 0 belong to the case alone.
  for (const Case k : {Case{"released over empty space", false}, Case{"released over another port", true}}) {
    a.out->ConnectTo(*b.in);
    Frames(1);
    Press(NearBIn());
    ASSERT_NE(dynamic_cast<Connection*>(PLXSystemManager::ClickedElement()), nullptr) << k.name;
    Vector2 end = k.overPort ? WorldOf(*c.in) : Empty();
    // This small step comes before the long one because the end to detach is the one nearer the
    // pointer. A single jump to the far point could be judged from there instead.
    MoveTo(NearBIn() + Vector2{1, 0});  // the first drag step, still by b's end
    MoveTo(end);
    // From here on the gesture is an ordinary drag out of a's port: released over c's in port it
    // makes a new line, released over nothing it leaves none.
    EXPECT_EQ(PLXSystemManager::ClickedElement(), a.out) << k.name << ": the far end is dragged";
    EXPECT_EQ(Connection::GetConnection(*a.out, *b.in), nullptr) << k.name;
    Release(end);
    EXPECT_EQ(Connection::GetConnection(*a.out, *c.in) != nullptr, k.overPort) << k.name;
    EXPECT_EQ(PLXSystemManager::Connections().size(), k.overPort ? 1u : 0u) << k.name;
    for (auto& listed : std::vector(PLXSystemManager::Connections())) listed->Remove();
  }
}

TEST_F(TouchEditing, ATapOnASelectedNodeKeepsItUnlessTheAuxKeyIsHeld) {
  auto& keyboard = input.AddDevice(DeviceKind::Keyboard);
  // The point is 30 above the centre, inside the node's half height of 50 and away from the ports
  // at its sides, so the tap picks the node itself.
  const Vector2 onA = WorldOf(*a.node) + Vector2{0, 30};
  Tap(onA);
  ASSERT_TRUE(IsSelected(a.node));
  Tap(onA);
  EXPECT_TRUE(IsSelected(a.node)) << "cleared, then selected again";

  input.SetButton(keyboard, "leftShift", true);
  Tap(WorldOf(*b.node) + Vector2{0, 30});
  EXPECT_TRUE(IsSelected(a.node) && IsSelected(b.node)) << "the aux key adds to the selection";
  Tap(Empty());
  EXPECT_EQ(PLXSystemManager::SelectedElements().size(), 2u) << "empty space with the aux key keeps it";
  Tap(onA);
  EXPECT_FALSE(IsSelected(a.node)) << "with the aux key a tap unselects";
  EXPECT_TRUE(IsSelected(b.node));

  input.SetButton(keyboard, "leftShift", false);
  Tap(Empty());
  EXPECT_TRUE(PLXSystemManager::SelectedElements().empty());
}

// Both ends of the line are selected, so the whole line must shift by the same amount as the
// nodes, while a shows that nothing else is carried along.
TEST_F(TouchEditing, DraggingASelectedNodeMovesTheSelectionAndItsLines) {
  auto connection = b.out->ConnectTo(*c.in);
  auto& keyboard = input.AddDevice(DeviceKind::Keyboard);
  input.SetButton(keyboard, "leftShift", true);
  Tap(WorldOf(*b.node));
  Tap(WorldOf(*c.node));
  const Vector2 b0 = WorldOf(*b.node), c0 = WorldOf(*c.node), a0 = WorldOf(*a.node);
  const Vector2 lineStart0 = connection->line.Points().front();
  Press(b0);  // the aux key keeps the selection on the press
  input.SetButton(keyboard, "leftShift", false);
  // The node keeps its offset from the pointer taken at the first drag step.
  MoveTo(b0 + Vector2{0.5f, 0});
  // The first step to 0.5 passes the drag threshold and fixes the offset. From there the pointer
  // goes 100 further, so the nodes move by 100 and not by 100.5.
  MoveTo(b0 + Vector2{100.5f, -50});
  Release(b0 + Vector2{100.5f, -50});
  EXPECT_EQ(WorldOf(*b.node), (b0 + Vector2{100, -50}));
  EXPECT_EQ(WorldOf(*c.node), (c0 + Vector2{100, -50}));
  EXPECT_EQ(WorldOf(*a.node), a0) << "an unselected node stays";
  EXPECT_EQ(connection->line.Points().front(), (lineStart0 + Vector2{100, -50}));
}

TEST_F(TouchEditing, RectangleSelectionIsStrict) {
  auto ab = a.out->ConnectTo(*b.in);
  Frames(1);
  // Around A only (its rectangle is 200 x 100 about its centre), reaching no line.
  const Vector2 centre = WorldOf(*a.node);
  // The press must miss the node, or it would drag it: x is -130 and the node ends at -100. The
  // rectangle then reaches to -50 and covers only the left 50 of A's 200 px, so an overlap is
  // enough to select.
  Press(centre + Vector2{-130, 70});
  MoveTo(centre + Vector2{-50, -70});
  Release(centre + Vector2{-50, -70});
  EXPECT_TRUE(IsSelected(a.node));
  EXPECT_FALSE(IsSelected(b.node));
  EXPECT_FALSE(IsSelected(ab.get()));

  Tap(Empty());

  // Across the line between A and B: the line is selected, neither node.
  const Vector2 mid = ab->line.LerpLine(0.5f).point;
  // A box 10 wide and 60 high across the line. It starts 30 px off the line, since a press on the
  // line would pick the connection and drag its end.
  Press(mid + Vector2{-5, 30});
  MoveTo(mid + Vector2{5, -30});
  Release(mid + Vector2{5, -30});
  EXPECT_TRUE(IsSelected(ab.get()));
  EXPECT_FALSE(IsSelected(a.node) || IsSelected(b.node));
}

TEST_F(TouchEditing, DeleteRemovesEverySelectedElementEvenWhenOneRemovesAnother) {
  auto ab = a.out->ConnectTo(*b.in);
  auto bc = b.out->ConnectTo(*c.in);
  auto ac = a.out->ConnectTo(*c.in);
  ab->Select();
  bc->Select();
  ac->Select();
  // A listener that removes a second selected connection along with the first one.
  PLXSystemManager::PLXEvents().StartListening(PLXEventType::OnConnectionRemoved, [&](IElement* e) {
    if (e == ac.get() && IsSelected(ab.get())) ab->Remove();
  });
  std::weak_ptr<Connection> gone = ab;
  ab.reset();
  Source().OnDeleteKeyPressed();
  EXPECT_TRUE(PLXSystemManager::Connections().empty());
  EXPECT_TRUE(PLXSystemManager::SelectedElements().empty());
  // The test gave up its own reference before the delete, so this holds only if no list, port or
  // selection keeps the connection alive.
  EXPECT_TRUE(gone.expired());
}

TEST_F(TouchEditing, UnselectAllClearsEveryEntry) {
  for (auto* n : {a.node, b.node, c.node}) n->Select();
  manager->UnselectAllElements();
  EXPECT_TRUE(PLXSystemManager::SelectedElements().empty());
  for (auto* n : {a.node, b.node, c.node}) EXPECT_FALSE(IsSelected(n));
}

TEST_F(TouchEditing, HoverEntersAndLeavesOnce) {
  std::vector<std::pair<PLXEventType, IElement*>> heard;
  for (auto type : {PLXEventType::OnPointerHoverEnter, PLXEventType::OnPointerHoverExit})
    PLXSystemManager::PLXEvents().StartListening(type, [&heard, type](IElement* e) { heard.emplace_back(type, e); });
  auto& mouse = input.AddDevice(DeviceKind::Mouse);
  auto hover = [&](Vector2 at) {
    input.SetVector(mouse, "position", at);
    Step();
  };
  hover(WorldOf(*a.node) + Vector2{0, 30});
  // Still over the same node, so this move must add nothing. The whole list is compared at the
  // end, and a repeated enter would show there.
  hover(WorldOf(*a.node) + Vector2{10, 30});
  hover(Empty());
  using E = std::pair<PLXEventType, IElement*>;
  EXPECT_EQ(heard, (std::vector<E>{{PLXEventType::OnPointerHoverEnter, a.node}, {PLXEventType::OnPointerHoverExit, a.node}}));
}

// A chart that only shows its graph (the story flowchart) gets no input source: a finger on
// a node while its hook runs neither selects nor moves it.
class ShowOnlyGraph : public GraphFixture {};

TEST_F(ShowOnlyGraph, HasNoInputSourceAndIgnoresTouches) {
  Engine::Input::InputSystem input;
  input.AttachTo(runtime);
  auto& touch = input.AddDevice(DeviceKind::Touchscreen);
  Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
  MakeGraph();
  canvas->AddComponent<Engine::GraphicRaycaster>();
  NodeParts n = AddNode("N", {300, 300});
  // The image gives the raycaster something to hit, so the touch lands on the node and not on bare
  // canvas.
  n.node->Owner().AddComponent<Engine::Image>();
  Frames(2);
  const Vector2 at = WorldOf(*n.node);
  // A touch on the centre and then 50 px to the side: with an input source this would be a press
  // and a drag far past the threshold.
  for (Vector2 p : {at, at + Vector2{50, 0}}) {
    input.SetTouch(touch, 0, true, p);
    PLXSystemManager::ChangeIsUpdateLine();
    Frames(1);
  }
  EXPECT_EQ(InputManager::Instance(), nullptr);
  EXPECT_TRUE(PLXSystemManager::SelectedElements().empty());
  EXPECT_EQ(WorldOf(*n.node), at);
}

}  // namespace
}  // namespace GraphTest
