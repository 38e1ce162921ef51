/*
 * Checks the draw list that the UI hands to its renderer each frame: the order of layers, group
 * alpha, clipping, culling, mesh rebuilds and mesh bounds. Each test builds canvases and graphics
 * through the fixture, ticks the runtime, and then reads vertices, indices and commands from
 * renderer.Frame(). Fan and BlockedQuads supply meshes of their own, so that rebuilds can be
 * counted and bounds compared with known vertices. A scene change shows in the frame only after
 * the next tick, and a plain field of a graphic only after its mesh is marked dirty as well.
 */
#include "tests/engine/ui/UiFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"

#include <algorithm>

using namespace Engine;

namespace {

class DrawListTest : public UiTest::UiFixture {};

// A graphic with its own mesh: a triangle fan whose size is a field, redrawn only when dirty.
class Fan : public Graphic {
 public:
  // A plain field: changing it does not mark the mesh dirty, which the rebuild test relies on.
  int segments = 3;
  int builds = 0;

 protected:
  // Builds half a disc of radius 50: one centre vertex, then segments + 1 rim vertices from angle
  // 0 to pi. With 3 segments that is 5 vertices and 9 indices; with 6 it is 8 vertices and 18
  // indices.
  void OnPopulateMesh(VertexBuilder& builder) override {
    ++builds;
    Color32 c = VertexColor();
    builder.AddVert({0, 0, 0}, c, {});
    for (int i = 0; i <= segments; ++i) {
      float a = 3.14159265f * i / segments;
      builder.AddVert({std::cos(a) * 50, std::sin(a) * 50, 0}, c, {});
    }
    // Vertex 0 is the centre, so the rim starts at 1. The last triangle uses segments + 1, which
    // is the last rim vertex.
    for (int i = 0; i < segments; ++i) builder.AddTriangle(0, static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i + 2));
  }
};

TEST_F(DrawListTest, LayersDrawBySortingOrderAndGroupsMultiplyAlpha) {
  auto top = MakeCanvas("Top", 5);
  auto bottom = MakeCanvas("Bottom", -1);
  MakeImage("TopImage", top, {0, 0, 10, 10}, {1, 0, 0, 1});
  auto panel = MakeRect("Panel", bottom, {0, 0, 100, 100});
  panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  auto inner = MakeRect("Inner", panel, {0, 0, 100, 100});
  inner->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  MakeImage("Faded", inner, {0, 0, 10, 10}, {0, 1, 0, 1});
  // A nested canvas with override sorting draws at its own order, above Top.
  auto nested = MakeRect("Pointer", bottom, {0, 0, 5, 5});
  auto nestedCanvas = nested->AddComponent<Canvas>();
  nestedCanvas->SetOverrideSorting(true);
  nestedCanvas->SetSortingOrder(999);
  MakeImage("PointerImage", nested, {0, 0, 5, 5}, {0, 0, 1, 1});
  runtime.Tick();

  ASSERT_EQ(renderer.Frame().size(), 1u);
  const DrawList& list = renderer.Frame()[0];
  // Three images of 4 vertices each, lowest sorting order first: Faded (-1) at 0, TopImage (5) at
  // 4, PointerImage (999) at 8. Creation order would have put TopImage first.
  ASSERT_EQ(list.Vertices().size(), 12u);
  // The alpha of both groups applies: 255 x 0.25 is 63.75, which rounds to 64.
  EXPECT_EQ(list.Vertices()[0].color, (Color32{0, 255, 0, 64}));  // 0.5 × 0.5
  EXPECT_EQ(list.Vertices()[4].color, (Color32{255, 0, 0, 255}));
  EXPECT_EQ(list.Vertices()[8].color, (Color32{0, 0, 255, 255}));
  // One command: same texture, no clip.
  ASSERT_EQ(list.Commands().size(), 1u);
  // Three quads of two triangles each, 3 x 6 = 18 indices, batched into one command.
  EXPECT_EQ(list.Commands()[0].indexCount, 18u);
  // y up: the image's top left vertex is at its top.
  EXPECT_EQ(list.Vertices()[5].position, (Vector2{0, 10}));
}

TEST_F(DrawListTest, InvisibleGroupsAreSkippedAndMasksClip) {
  auto canvas = MakeCanvas("Canvas");
  auto hidden = MakeRect("Hidden", canvas, {0, 0, 100, 100});
  // Alpha 0 drops the whole subtree from the list, so image A adds no vertices. The count of 4 at
  // the end is B alone.
  hidden->AddComponent<CanvasGroup>()->SetAlpha(0);
  MakeImage("A", hidden, {0, 0, 10, 10});
  auto viewport = MakeRect("Viewport", canvas, {20, 30, 100, 50});
  viewport->AddComponent<RectMask2D>();
  MakeImage("B", viewport, {0, 0, 500, 500});
  runtime.Tick();
  const DrawList& list = renderer.Frame()[0];
  ASSERT_EQ(list.Commands().size(), 1u);
  ASSERT_TRUE(list.Commands()[0].clip.has_value());
  // The clip holds edges and not a size: the mask at (20, 30), 100 wide and 50 high, ends at (120,
  // 80). The 500 x 500 image keeps its 4 vertices; the command's clip does the cutting.
  EXPECT_EQ(*list.Commands()[0].clip, (ClipRect{20, 30, 120, 80}));
  EXPECT_EQ(list.Vertices().size(), 4u);
}

TEST_F(DrawListTest, CustomMeshIsRebuiltOnlyWhenMarkedDirtyAndOutlineDrawsBehind) {
  auto canvas = MakeCanvas("Canvas");
  auto object = MakeRect("Fan", canvas, {100, 100, 100, 100});
  auto fan = object->AddComponent<Fan>();
  // Three frames but one build: a clean mesh is reused from frame to frame.
  runtime.TickFrames(3);
  EXPECT_EQ(fan->builds, 1);
  EXPECT_EQ(renderer.Frame()[0].Indices().size(), 9u);
  fan->segments = 6;
  runtime.Tick();
  EXPECT_EQ(fan->builds, 1);  // not dirty yet
  fan->SetVerticesDirty();
  runtime.Tick();
  EXPECT_EQ(fan->builds, 2);
  EXPECT_EQ(renderer.Frame()[0].Indices().size(), 18u);
  // Vertices are local to the pivot (the rectangle's bottom left at 100, 100).
  EXPECT_EQ(renderer.Frame()[0].Vertices()[0].position, (Vector2{100, 100}));

  auto outline = object->AddComponent<Outline>();
  outline->effectColor = {0, 0, 0, 1};
  outline->effectDistance = {3, -3};
  runtime.Tick();
  const DrawList& list = renderer.Frame()[0];
  // The outline puts four shifted copies of the mesh before the graphic itself, so the 8 vertices
  // of the 6-segment fan become 8 x 5 = 40. The first copy is moved by (3, -3), from (100, 100) to
  // (103, 97), and the graphic starts at index 4 x 8 = 32.
  ASSERT_EQ(list.Vertices().size(), 8u * 5);
  EXPECT_EQ(list.Vertices()[0].position, (Vector2{103, 97}));
  EXPECT_EQ(list.Vertices()[0].color, (Color32{0, 0, 0, 255}));
  EXPECT_EQ(list.Vertices()[32].position, (Vector2{100, 100}));  // the graphic itself, last

  // A material outline colour adds its own pass; material changes rebuild.
  int before = fan->builds;
  fan->InstanceMaterial().SetColor("_OutlineColor", {1, 1, 0, 1});
  runtime.Tick();
  EXPECT_EQ(fan->builds, before + 1);
  // The material's outline also multiplies the vertices by five, on top of the Outline component's
  // five: 8 x 5 x 5 = 200.
  EXPECT_EQ(renderer.Frame()[0].Vertices().size(), 8u * 5 * 5);
}

TEST_F(DrawListTest, GraphicsOutsideTheScreenOrTheirClipAreNotDrawn) {
  auto canvas = MakeCanvas("Canvas");
  // The screen is 800 x 600; a mask covers (20, 30) to (120, 80).
  struct Case {
    const char* name;
    Rect rect;
    // masked puts the image under the masked viewport instead of the canvas, and its rectangle
    // then counts from the viewport's corner. "inside the mask" therefore lies at (30, 40) on the
    // screen, and "outside the mask" at (310, 40) or beyond, past the mask's right edge at 120.
    bool masked, drawn;
  };
  const Case cases[] = {
      {"on screen", {10, 10, 10, 10}, false, true},
      {"past the right edge", {810, 10, 10, 10}, false, false},
      {"below the screen", {10, -50, 10, 10}, false, false},
      {"across the edge", {795, 10, 10, 10}, false, true},
      {"inside the mask", {10, 10, 10, 10}, true, true},
      {"on screen, outside the mask", {300, 10, 10, 10}, true, false},
  };
  auto viewport = MakeRect("Viewport", canvas, {20, 30, 100, 50});
  viewport->AddComponent<RectMask2D>();
  for (const Case& c : cases) {
    auto image = MakeImage(c.name, c.masked ? viewport : canvas, c.rect);
    runtime.Tick();
    // A graphic is drawn whole or left out: one that crosses the edge, from 795 to 805, keeps all
    // 4 vertices.
    EXPECT_EQ(renderer.Frame()[0].Vertices().size(), c.drawn ? 4u : 0u) << c.name;
    // Removed at once, so that the next case's frame holds a single image.
    GameObject::DestroyImmediate(image->OwnerRef());
  }
}

// Quads at awkward coordinates, grouped into blocks as the case says.
class BlockedQuads : public Graphic {
 public:
  // None adds no blocks, Each adds one per quad, LastLeftOut leaves the fourth quad outside any
  // block, and Overlapping starts every block at vertex 0 and index 0 again.
  enum class Blocks { None, Each, LastLeftOut, Overlapping };
  Blocks blocks = Blocks::Each;

 protected:
  void OnPopulateMesh(VertexBuilder& builder) override {
    // Most of these values have no exact float form and their sizes differ widely, so bounds
    // computed by another route than minimum and maximum would be off in the last bits.
    const Vector2 corners[] = {{0.1f, -3.7f}, {1234.567f, 0.3f}, {-77.77f, 9.99f}, {16777.2f, -0.001f}};
    for (int q = 0; q < 4; ++q) {
      // Both counts are read before the quad is added, because a block is given by where it
      // begins.
      auto first = static_cast<std::uint32_t>(builder.CurrentVertCount());
      auto firstIndex = static_cast<std::uint32_t>(builder.CurrentIndexCount());
      Vector2 at = corners[q];
      UIVertex quad[4] = {{{at.x, at.y, 0}, {}, {}}, {{at.x, at.y + 10.3f, 0}, {}, {}},
                          {{at.x + 20.7f, at.y + 10.3f, 0}, {}, {}}, {{at.x + 20.7f, at.y, 0}, {}, {}}};
      builder.AddQuad(quad);
      if (blocks == Blocks::Each || (blocks == Blocks::LastLeftOut && q < 3)) builder.AddBlock(first, firstIndex);
      if (blocks == Blocks::Overlapping) builder.AddBlock(0, 0);
    }
  }
};

TEST_F(DrawListTest, AMeshsBoundsAreThoseOfItsVerticesWithOrWithoutBlocks) {
  auto canvas = MakeCanvas("Canvas");
  for (auto blocks : {BlockedQuads::Blocks::None, BlockedQuads::Blocks::Each, BlockedQuads::Blocks::LastLeftOut,
                      BlockedQuads::Blocks::Overlapping}) {
    SCOPED_TRACE(static_cast<int>(blocks));
    auto object = MakeRect("Quads", canvas, {0, 0, 10, 10});
    auto quads = object->AddComponent<BlockedQuads>();
    // Set before the first tick, so the first build already uses it and nothing has to be marked
    // dirty.
    quads->blocks = blocks;
    runtime.Tick();
    const auto& vertices = quads->Mesh().Vertices();
    ASSERT_EQ(vertices.size(), 16u);
    // Starts from a real vertex and not from zero, so the origin does not slip into the box.
    float x0 = vertices[0].position.x, y0 = vertices[0].position.y, x1 = x0, y1 = y0;
    for (const UIVertex& v : vertices) {
      x0 = std::min(x0, v.position.x);
      y0 = std::min(y0, v.position.y);
      x1 = std::max(x1, v.position.x);
      y1 = std::max(y1, v.position.y);
    }
    const Rect& bounds = quads->MeshBounds();
    EXPECT_EQ(bounds.x, x0);
    EXPECT_EQ(bounds.y, y0);
    // Compared exactly, with no tolerance: the width has to be the float difference of the two
    // extremes, as computed here. Blocks may change how the bounds are found but not their value.
    EXPECT_EQ(bounds.width, x1 - x0);
    EXPECT_EQ(bounds.height, y1 - y0);
    GameObject::DestroyImmediate(object);
  }
}

}  // namespace
