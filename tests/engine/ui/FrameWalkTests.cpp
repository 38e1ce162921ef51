// The frame's one walk: Render reuses the mesh stage's draw items only while they still hold,
// and a parent that moves takes its children's built vertices along without a rebuild.
#include "tests/engine/ui/UiFixture.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Task.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FrameWalk.h"
#include "engine/ui/RectMask2D.h"

#include <functional>
#include <sstream>

using namespace Engine;

namespace {

// The tests built on this fixture compare text. Describe and DescribeItems turn a drawn frame or a
// list of resolved items into a string, and the two Fresh helpers make the expected string from a
// walk that has nothing kept. A kept result that no longer holds then shows up as a difference
// between the two strings.
class FrameWalkTest : public UiTest::UiFixture {
 public:
  // Public because the case lambdas reach these through a FrameWalkTest reference. The class
  // TEST_F makes is derived from the fixture, and C++ does not let it use protected members
  // through a reference to its base.
  Ref<GameObject> canvas, panel, row, inactive;
  Ref<Image> a, b, c, disabled, wide;

  // canvas → panel (100, 100, 200 x 200) → A, a wide image past its edge, a row with B and C,
  // a disabled image and an inactive object with an image.
  void MakeScene() {
    canvas = MakeCanvas("Canvas");
    panel = MakeRect("Panel", canvas, {100, 100, 200, 200});
    a = MakeImage("A", panel, {0, 0, 10, 10}, {1, 0, 0, 1});
    // Spans 150 to 250 across in a panel 200 wide, so 50 units stick out on the right. They give
    // the case that adds a mask to the panel something to cut off.
    wide = MakeImage("Wide", panel, {150, 150, 100, 20}, {0, 1, 0, 1});
    row = MakeRect("Row", panel, {20, 40, 100, 20});
    b = MakeImage("B", row, {0, 0, 8, 8}, {0, 0, 1, 1});
    c = MakeImage("C", row, {30, 0, 8, 8}, {1, 1, 0, 1});
    disabled = MakeImage("Disabled", panel, {60, 60, 4, 4});
    inactive = MakeRect("Inactive", panel, {90, 90, 4, 4});
    inactive->AddComponent<Image>();
    // Built once, so switched back on they draw in the frame they come back.
    runtime.Tick();
    disabled->SetEnabled(false);
    inactive->SetActive(false);
  }

 protected:
  // Writes the vertices in list order, then the index count and clip of each command, so a change
  // in draw order or batching changes the text as well. Positions print with the stream's default
  // six significant digits. The indices themselves are not written, only how many there are.
  static std::string Describe(const DrawList& list) {
    std::ostringstream out;
    for (const auto& v : list.Vertices())
      out << v.position.x << ',' << v.position.y << ' ' << int(v.color.r) << ',' << int(v.color.g) << ','
          << int(v.color.b) << ',' << int(v.color.a) << ';';
    for (const auto& command : list.Commands()) {
      out << " [" << command.indexCount;
      if (command.clip) out << " clip " << command.clip->xMin << ',' << command.clip->yMin << ',' << command.clip->xMax
                            << ',' << command.clip->yMax;
      out << ']';
    }
    return out.str();
  }

  // Each item's graphic, layer and what the walk resolved for it, every float as its bits.
  static std::string DescribeItems(const std::vector<DrawItem>& items) {
    std::ostringstream out;
    // Stays set on the stream for each float that follows. Hexadecimal output loses no digits, so
    // two values that differ in the last bit give different text, unlike the rounded positions in
    // Describe.
    out << std::hexfloat;
    for (const DrawItem& item : items) {
      out << item.graphic->Owner().Name() << '@' << item.layer << ' ' << item.groups.alpha << ' ' << item.raycastable;
      // The matrix, rectangle and clip are written only where the walk set them, each behind its
      // own tag. A missing one therefore reads differently from one full of zeros.
      if (item.world)
        out << " m " << item.world->a << ',' << item.world->b << ',' << item.world->c << ',' << item.world->d << ','
            << item.world->tx << ',' << item.world->ty;
      if (item.rect)
        out << " r " << item.rect->x << ',' << item.rect->y << ',' << item.rect->width << ',' << item.rect->height;
      if (item.clip)
        out << " clip " << item.clip->xMin << ',' << item.clip->yMin << ',' << item.clip->xMax << ','
            << item.clip->yMax;
      out << ";\n";
    }
    return out.str();
  }
  // A new FrameWalk has no earlier result to reuse, so it must resolve the trees from the start.
  // That makes its items the reference for the kept ones.
  static std::string FreshItems() {
    FrameWalk fresh;
    fresh.Run(nullptr, 0);
    return DescribeItems(fresh.Items());
  }

  // What a walk of the trees as they are now draws.
  std::string FreshDraw() {
    // Reads the trees at the moment of the call, so call it after the tick under test and before
    // the next change. The list is local and only described: the renderer's frame stays as the
    // tick left it.
    FrameWalk fresh;
    fresh.Run(nullptr, 0);
    DrawList list;
    ui.BuildDrawList(fresh.Items(), list);
    return Describe(list);
  }
};

// Runs the change inside the next tick, once the frame has reached its last late timing. The
// function is taken by value so that the coroutine owns it while suspended; whatever the lambda
// captures by reference must still outlive that tick.
Task<void> AfterTheMeshStage(std::function<void()> change) {
  co_await Yield(Timing::LastPostLateUpdate);
  change();
}

TEST_F(FrameWalkTest, WhatChangesAfterTheMeshStageIsDrawnInTheSameFrame) {
  struct Case {
    const char* name;
    std::function<void(FrameWalkTest&)> change;
  };
  // These changes touch what the walk resolves, not the vertices a graphic has built. Scaling the
  // panel, for example, works about its bottom left corner at (100, 100), so the far corner of A
  // goes from (110, 110) to (120, 120).
  const Case cases[] = {
      {"a parent scaled", [](FrameWalkTest& t) { t.panel->LocalTransform().LocalScale = {2, 2, 1}; }},
      {"a parent rotated",
       [](FrameWalkTest& t) { t.row->LocalTransform().LocalRotation = Quaternion::Euler({0, 0, 90}); }},
      {"a rectangle moved", [](FrameWalkTest& t) { RectTransform::Of(*t.row)->SetAnchoredPosition({50, 50}); }},
      {"an object deactivated", [](FrameWalkTest& t) { t.row->SetActive(false); }},
      {"an inactive object activated", [](FrameWalkTest& t) { t.inactive->SetActive(true); }},
      {"a disabled graphic enabled", [](FrameWalkTest& t) { t.disabled->SetEnabled(true); }},
      {"a graphic disabled", [](FrameWalkTest& t) { t.b->SetEnabled(false); }},
      {"an object moved under another", [](FrameWalkTest& t) { t.wide->Owner().SetParent(t.row, false); }},
      {"siblings reordered", [](FrameWalkTest& t) { t.row->SetSiblingIndex(0); }},
      {"a group faded", [](FrameWalkTest& t) { t.row->AddComponent<CanvasGroup>()->SetAlpha(0.5f); }},
      {"a mask added", [](FrameWalkTest& t) { t.panel->AddComponent<RectMask2D>(); }},
      {"a child moved out of the canvas",
       [](FrameWalkTest& t) { t.b->Owner().SetParent(GameObject::Create("Elsewhere"), false); }},
      {"a child destroyed at once", [](FrameWalkTest& t) { GameObject::DestroyImmediate(t.c->OwnerRef()); }},
      {"the canvas's scale factor", [](FrameWalkTest& t) { t.canvas->GetComponent<Canvas>()->SetScaleFactor(0.5f); }},
  };
  for (const Case& test : cases) {
    MakeScene();
    runtime.TickFrames(2);
    std::string before = Describe(renderer.Frame()[0]);
    // The task is only set up here; the change happens during the tick below. The lambda refers to
    // the loop's case and to the fixture, and both live until that tick is over.
    auto task = AfterTheMeshStage([&] { test.change(*this); });
    runtime.Tick();
    std::string drawn = Describe(renderer.Frame()[0]);
    // Keeps a case from passing for nothing. If the change altered no output, a stale frame would
    // equal the fresh walk too and the comparison below would prove nothing.
    EXPECT_NE(drawn, before) << test.name << ": the change shows nothing";
    EXPECT_EQ(drawn, FreshDraw()) << test.name;
    // Each case builds its own canvas, and a leftover one would be drawn along with the next
    // case's scene.
    GameObject::DestroyImmediate(canvas);
  }
}

// The counterpart of the test above. A colour is part of the built vertices, so changing it after
// the mesh stage must leave this frame as it was, while a transform changed at the same moment
// would show.
TEST_F(FrameWalkTest, AFrameWithNoChangeDrawsWhatTheMeshStageWalked) {
  MakeScene();
  runtime.TickFrames(2);
  std::string first = Describe(renderer.Frame()[0]);
  // A colour change is a mesh change: drawn once rebuilt, at the next mesh stage.
  auto task = AfterTheMeshStage([&] { a->SetColor({0, 0, 0, 1}); });
  runtime.Tick();
  EXPECT_EQ(Describe(renderer.Frame()[0]), first);
  runtime.Tick();
  EXPECT_NE(Describe(renderer.Frame()[0]), first);
  EXPECT_EQ(Describe(renderer.Frame()[0]), FreshDraw());
}

// A fan of three triangles counting its builds.
class CountedFan : public Graphic {
 public:
  // Counts calls of OnPopulateMesh, so a test can tell a mesh that was only moved from one that
  // was built again, even if both draw the same.
  int builds = 0;

 protected:
  void OnPopulateMesh(VertexBuilder& builder) override {
    ++builds;
    Color32 color = VertexColor();
    // A 16 x 8 box with a fifth point 4 units outside its left edge. The points are fixed and do
    // not depend on the rectangle's size.
    const Vector3 points[] = {{0, 0, 0}, {16, 0, 0}, {16, 8, 0}, {0, 8, 0}, {-4, 4, 0}};
    for (const Vector3& p : points) builder.AddVert(p, color, {});
    // Gives triangles (0,1,2), (0,2,3) and (0,3,4). The 5 is the number of points above and has to
    // change with it.
    for (std::uint32_t i = 1; i + 1 < 5; ++i) builder.AddTriangle(0, i, i + 1);
  }
};

TEST_F(FrameWalkTest, AParentThatMovesTakesItsChildrensBuiltVerticesAlongExactly) {
  auto root = MakeCanvas("Canvas");
  auto parent = MakeRect("Parent", root, {100, 100, 200, 200});
  auto child = MakeRect("Child", parent, {10, 20, 32, 32});
  auto fan = child->AddComponent<CountedFan>();
  runtime.TickFrames(2);
  ASSERT_EQ(fan->builds, 1);
  const auto local = fan->Mesh().Vertices();

  struct Step {
    Vector2 position;
    float scale;
  };
  // Scales of 2, 0.25 and 1 with whole positions are exact in binary floating point, which is why
  // the positions can be compared with plain equality. The last step returns to the starting
  // placement.
  for (Step step : {Step{{150, 50}, 2}, Step{{40, 300}, 0.25f}, Step{{100, 100}, 1}}) {
    RectTransform::Of(*parent)->SetAnchoredPosition(step.position);
    parent->LocalTransform().LocalScale = {step.scale, step.scale, 1};
    runtime.Tick();
    EXPECT_EQ(fan->builds, 1) << "only moved with its parent: not rebuilt";
    const DrawList& list = renderer.Frame()[0];
    // The fan is the only graphic in the scene, so drawn and local vertices pair up by index. The
    // loop must not run if the counts differ.
    ASSERT_EQ(list.Vertices().size(), local.size());
    for (std::size_t i = 0; i < local.size(); ++i) {
      // The child's offset (10, 20) lies in the parent's space and is scaled with it. A local x of
      // 16 in the first step lands at 150 + 2 * (10 + 16) = 202.
      Vector2 expected{step.position.x + step.scale * (10 + local[i].position.x),
                       step.position.y + step.scale * (20 + local[i].position.y)};
      EXPECT_EQ(list.Vertices()[i].position, expected) << "vertex " << i << " at scale " << step.scale;
    }
  }
}

// viewport (a mask) → content → a box with a stretched fan and a leaf, an inner mask with an
// image past its edge, a tilted image, and a nested canvas drawn in a layer of its own.
struct MovedTree {
  Ref<GameObject> canvas, content, box, leaf, nested;
  Ref<CountedFan> fan;
  Ref<Image> leafImage;
};

// Takes over the describing helpers but not MakeScene: the inherited scene handles stay unset
// here, and tests work on the MovedTree they are given.
class MovedTreeTest : public FrameWalkTest {
 protected:
  MovedTree MakeMovedTree() {
    MovedTree tree;
    tree.canvas = MakeCanvas("Canvas");
    auto viewport = MakeRect("Viewport", tree.canvas, {50, 50, 600, 400});
    viewport->AddComponent<RectMask2D>();
    tree.content = MakeRect("Content", viewport, {20, 30, 500, 300});
    tree.box = MakeRect("Box", tree.content, {10, 10, 120, 80});
    auto stretch = GameObject::Create("Stretch", tree.box);
    // Ties this rectangle to the size of the box. Resizing the box thus resizes the fan's
    // rectangle, the one change in the tests below that costs it a second build.
    RectTransform::Ensure(*stretch)->Stretch();
    tree.fan = stretch->AddComponent<CountedFan>();
    tree.leaf = MakeRect("Leaf", tree.box, {90, 60, 16, 16});
    tree.leafImage = tree.leaf->AddComponent<Image>();
    auto inner = MakeRect("Inner", tree.content, {200, 0, 60, 60});
    inner->AddComponent<RectMask2D>();
    // Covers 40 to 90 in a mask 60 wide and tall, so it is cut by the inner mask, which itself
    // sits inside the viewport's.
    MakeImage("Past", inner, {40, 40, 50, 50}, {0, 1, 0, 1});
    auto tilt = MakeImage("Tilt", tree.content, {300, 100, 40, 20}, {0, 0, 1, 1});
    tilt->Owner().LocalTransform().LocalRotation = Quaternion::Euler({0, 0, 30});
    tree.nested = MakeRect("Nested", tree.content, {350, 200, 100, 50});
    auto nestedCanvas = tree.nested->AddComponent<Canvas>();
    nestedCanvas->SetOverrideSorting(true);
    nestedCanvas->SetSortingOrder(5);
    MakeImage("Above", tree.nested, {0, 0, 30, 30}, {1, 0, 1, 1});
    return tree;
  }
};

TEST_F(MovedTreeTest, AMovedSubtreeDrawsExactlyAsAFullWalkWithoutRebuilding) {
  MovedTree tree = MakeMovedTree();
  runtime.TickFrames(2);
  ASSERT_EQ(tree.fan->builds, 1);
  struct Step {
    Vector2 position;
    float scale;
    float degrees;
  };
  std::string before = Describe(renderer.Frame()[0]);
  // Factors such as 1.7 and 0.1 have no exact binary form, so the expected result comes from a
  // fresh walk instead of a formula. The third step adds a rotation, and the last goes back to the
  // placement the tree was built with.
  for (Step step : {Step{{-40, 70}, 1.7f, 0}, Step{{123.25f, -17.5f}, 0.1f, 0}, Step{{60, 20}, 0.63f, 12},
                    Step{{20, 30}, 1, 0}}) {
    SCOPED_TRACE(step.scale);
    RectTransform::Of(*tree.content)->SetAnchoredPosition(step.position);
    tree.content->LocalTransform().LocalScale = {step.scale, step.scale, 1};
    tree.content->LocalTransform().LocalRotation = Quaternion::Euler({0, 0, step.degrees});
    runtime.Tick();
    std::string drawn = Describe(renderer.Frame()[0]);
    EXPECT_NE(drawn, before);
    EXPECT_EQ(drawn, FreshDraw());
    EXPECT_EQ(tree.fan->builds, 1) << "only moved with its parent: not rebuilt";
    before = drawn;
  }
}

TEST_F(MovedTreeTest, AChangeBelowAnUnmovedParentIsStillTaken) {
  struct Case {
    const char* name;
    std::function<void(MovedTree&)> change;
    // Includes the first build: 1 means the fan was never rebuilt, 2 that the change rebuilt it
    // once.
    int builds;  // of the fan afterwards
  };
  const Case cases[] = {
      {"a leaf moved", [](MovedTree& t) { RectTransform::Of(*t.leaf)->SetAnchoredPosition({5, 5}); }, 1},
      {"a leaf scaled", [](MovedTree& t) { t.leaf->LocalTransform().LocalScale = {3, 3, 1}; }, 1},
      {"a leaf rotated", [](MovedTree& t) { t.leaf->LocalTransform().LocalRotation = Quaternion::Euler({0, 0, 45}); }, 1},
      {"a box resized: the stretched fan rebuilt",
       [](MovedTree& t) { RectTransform::Of(*t.box)->SetSizeDelta({200, 40}); }, 2},
      {"a box's pivot", [](MovedTree& t) { RectTransform::Of(*t.box)->SetPivot({0.5f, 0.5f}); }, 1},
      {"the nested canvas moved", [](MovedTree& t) { RectTransform::Of(*t.nested)->SetAnchoredPosition({0, 0}); }, 1},
      {"a leaf moved while the content moves",
       [](MovedTree& t) {
         // Both levels change in one frame, so carrying the box's subtree along with the content
         // is not enough. The leaf's centre must end at 50 + 70 + 10 + 0 + 8 = 138 across and 50 +
         // 10 + 10 + 40 + 8 = 118 up.
         RectTransform::Of(*t.content)->SetAnchoredPosition({70, 10});
         RectTransform::Of(*t.leaf)->SetAnchoredPosition({0, 40});
       },
       1},
      {"a leaf's colour", [](MovedTree& t) { t.leafImage->SetColor({1, 0, 0, 1}); }, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    MovedTree tree = MakeMovedTree();
    runtime.TickFrames(2);
    // A frame in which only the content moved: the walk keeps the box's subtree as resolved.
    RectTransform::Of(*tree.content)->SetAnchoredPosition({25, 35});
    runtime.Tick();
    std::string before = Describe(renderer.Frame()[0]);
    // Made between frames, ahead of the mesh stage, so even the new colour is due in the very next
    // tick.
    test.change(tree);
    runtime.Tick();
    std::string drawn = Describe(renderer.Frame()[0]);
    EXPECT_NE(drawn, before) << "the change shows nothing";
    EXPECT_EQ(drawn, FreshDraw());
    EXPECT_EQ(tree.fan->builds, test.builds);
    GameObject::DestroyImmediate(tree.canvas);
  }
}

// A raycast between frames (the pointer's pick right after a drag step) takes the kept walk
// brought up to date, exactly as a fresh walk would resolve it, and hits where things are now.
TEST_F(MovedTreeTest, ARaycastAfterChangesSeesWhatAFreshWalkSees) {
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  struct Case {
    const char* name;
    std::function<void(MovedTree&)> change;
    // With the content at half size, the leaf's centre, 108 across and 78 up from the content's
    // corner at (70, 80), lands at 70 + 54 = 124 and 80 + 39 = 119.
    Vector2 leafCentre;  // where the leaf's image is afterwards, on screen
  };
  // The leaf's centre is at viewport 50 + content 20 + box 10 + leaf 90 + 8 = 178 across and
  // 50 + 30 + 10 + 60 + 8 = 158 up before any change.
  const Case cases[] = {
      {"the content moved", [](MovedTree& t) { RectTransform::Of(*t.content)->SetAnchoredPosition({-20, 10}); },
       {138, 138}},
      {"the content scaled",
       [](MovedTree& t) { t.content->LocalTransform().LocalScale = {0.5f, 0.5f, 1}; },
       {124, 119}},
      {"the content rotated a little and the leaf moved",
       [](MovedTree& t) {
         // Too small to shift the leaf by a visible amount, about 0.0003 pixels at this distance,
         // yet the content is no longer exactly aligned with the axes. The expected centre can
         // therefore ignore it.
         t.content->LocalTransform().LocalRotation = Quaternion::Euler({0, 0, 0.001f});
         RectTransform::Of(*t.leaf)->SetAnchoredPosition({0, 0});
       },
       {88, 98}},
      {"the box resized", [](MovedTree& t) { RectTransform::Of(*t.box)->SetSizeDelta({300, 200}); }, {178, 158}},
      {"a sibling deactivated: a new shape", [](MovedTree& t) { t.nested->SetActive(false); }, {178, 158}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    MovedTree tree = MakeMovedTree();
    runtime.TickFrames(2);
    // Twice: a first raycast after a move, then one after a second move with no frame between.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      RectTransform* content = RectTransform::Of(*tree.content);
      if (round == 0) test.change(tree);
      else content->SetAnchoredPosition(content->AnchoredPosition() + Vector2{1, 1});
      // The content's anchored position is measured in the viewport, outside the content's own
      // scale, so a step of (1, 1) moves the leaf by one pixel each way in the scaled case too.
      const Vector2 at = test.leafCentre + (round == 0 ? Vector2{} : Vector2{1, 1});
      auto hits = EventSystem::Current()->RaycastAll(at);
      ASSERT_FALSE(hits.empty());
      // The stretched fan's rectangle covers this point as well. The leaf is the later sibling, so
      // it has to come first.
      EXPECT_EQ(hits.front().gameObject, tree.leaf.get());
      EXPECT_EQ(DescribeItems(ui.CollectDrawItems()), FreshItems());
    }
    // Bringing the walk up to date for a raycast must not spoil the next frame, so the tree is
    // drawn once more and compared.
    runtime.Tick();
    EXPECT_EQ(Describe(renderer.Frame()[0]), FreshDraw());
    GameObject::DestroyImmediate(tree.canvas);
  }
}

}  // namespace
