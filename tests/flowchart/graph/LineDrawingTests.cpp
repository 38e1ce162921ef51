// What the styles and shapes write into the renderer's mesh, vertex by vertex.
#include "flowchart/graph/Line.h"
#include "flowchart/graph/PLXLineRenderer.h"

#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Halfday::Graph;
using Engine::Vector2;

// Draws one Line at a time into a PLXLineRenderer on a bare canvas and checks the vertices that
// come out. A test sets up the line, passes it to Fill, which runs the line's Draw inside a real
// mesh fill, and reads the returned mesh through At in the coordinates it gave to SetPoints. The
// body's vertices come first and the caps after them, which is why cap checks start at index 4.
// Fill returns the renderer's own mesh, so a reference from an earlier Fill shows the newer
// content after the next one.
class LineDrawing : public ::testing::Test {
 protected:
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{800, 600};
  // Built from the two members above it, so the declaration order matters: they are constructed
  // before it and destroyed after it.
  Engine::UISystem ui{runtime, &renderer};
  Engine::Ref<PLXLineRenderer> lines;
  Vector2 offset;  // the renderer's world position, taken off every vertex

  void SetUp() override {
    auto canvas = Engine::GameObject::Create("Canvas");
    Engine::RectTransform::Ensure(*canvas);
    canvas->AddComponent<Engine::Canvas>();
    auto object = Engine::GameObject::Create("Lines", canvas);
    Engine::RectTransform::Ensure(*object);
    lines = object->AddComponent<PLXLineRenderer>();
    offset = Engine::RectTransform::Of(*object)->WorldPosition();
  }

  // Draw only writes during a fill, so it is hooked in as a populate listener, and the renderer is
  // marked dirty to make RebuildIfDirty do the work now instead of waiting for a frame. The
  // listener holds the caller's line by reference and is removed before returning, so it cannot
  // outlive the line or draw it again in a later fill.
  const Engine::VertexBuilder& Fill(Line& line) {
    lines->OnPopulateMeshAddListener(this, [this, &line] { line.Draw(*lines); });
    lines->SetVerticesDirty();
    lines->RebuildIfDirty();
    lines->OnPopulateMeshRemoveListener(this);
    return lines->Mesh();
  }

  // Adds the offset back and drops z, which tests read from the vertex itself where it matters.
  Vector2 At(const Engine::VertexBuilder& mesh, int i) {
    auto& p = mesh.Vertices()[static_cast<std::size_t>(i)].position;
    return {p.x + offset.x, p.y + offset.y};
  }
};

void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

TEST_F(LineDrawing, TaperedSolidSegmentIsOneExactQuad) {
  Line line;
  // Widths are measured from the centre line to each side: 2 gives corners at y = -2 and 2, and 4
  // gives -4 and 4 at the far end.
  line.startWidth = 2;
  line.endWidth = 4;
  line.color = {1, 0.5f, 0, 1};
  line.SetPoints({{0, 0}, {100, 0}});
  const auto& mesh = Fill(line);
  ASSERT_EQ(mesh.CurrentVertCount(), 4);
  // Travelling +x, the side vector points down (-y): corner 0 below the start.
  ExpectNear(At(mesh, 0), {0, -2}, "corner 0");
  ExpectNear(At(mesh, 1), {0, 2}, "corner 1");
  ExpectNear(At(mesh, 2), {100, 4}, "corner 2");
  ExpectNear(At(mesh, 3), {100, -4}, "corner 3");
  // Two triangles share the diagonal from corner 0 to corner 2.
  EXPECT_EQ(mesh.Indices(), (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0}));
  const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int k = 0; k < 4; ++k) {
    const auto& v = mesh.Vertices()[static_cast<std::size_t>(k)];
    EXPECT_EQ(v.position.z, -5);
    EXPECT_EQ((Vector2{v.uv0.x, v.uv0.y}), uvs[k]);
    // The 0.5 green channel becomes 127.5 in bytes and is rounded up to 128.
    EXPECT_EQ(v.color, (Engine::Color32{255, 128, 0, 255}));
  }
}

TEST_F(LineDrawing, SolidAddsAJointQuadAtEachBendOnly) {
  struct Case {
    std::vector<Vector2> points;
    int quads;
  };
  // The expected count is one quad per segment that has length plus one per bend: a single right
  // angle gives 2 + 1 = 3, two give 3 + 2 = 5.
  const Case cases[] = {
      {{{0, 0}, {50, 0}, {100, 0}}, 2},             // collinear: no joint
      {{{0, 0}, {50, 0}, {50, 50}}, 3},             // one bend
      {{{0, 0}, {50, 0}, {50, 50}, {100, 50}}, 5},  // two bends
      {{{0, 0}, {0, 0}, {50, 0}, {50, 0}}, 1},      // zero-length segments are skipped
  };
  for (const Case& c : cases) {
    Line line;
    line.SetPoints(c.points);
    EXPECT_EQ(Fill(line).CurrentVertCount(), 4 * c.quads) << c.points.size() << " points";
  }
}

TEST_F(LineDrawing, DegenerateLinesNeverWriteANonFiniteVertex) {
  const std::vector<std::vector<Vector2>> paths = {
      {{5, 5}, {5, 5}},           // length 0
      {{5, 5}, {5, 5}, {5, 5}},   // length 0, several points
      {{0, 0}, {0, 0}, {40, 0}},  // a zero-length first segment
  };
  for (LineStyleType style : {LineStyleType::Solid, LineStyleType::Dashed, LineStyleType::Dotted})
    for (const auto& path : paths) {
      Line line;
      line.lineStyle = style;
      // Tapering, both caps and the moving markers are all switched on, because each needs a
      // direction or a share of the length, where a zero length could end in a division by zero.
      line.startWidth = 2;
      line.endWidth = 6;
      line.capStart.active = line.capEnd.active = true;
      line.animation.isActive = true;
      line.SetPoints(path);
      const auto& mesh = Fill(line);
      for (const auto& v : mesh.Vertices())
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y)) << static_cast<int>(style);
    }
}

TEST_F(LineDrawing, StartCapPointsAlongTheFirstSegmentAndTurnsWithItsOffset) {
  Line line;
  line.SetPoints({{0, 0}, {100, 0}});
  line.capStart = {true, ShapeType::Triangle, 5, {1, 1, 1, 1}, 0};
  const auto& mesh = Fill(line);
  // Four vertices for the body's quad, then three for the triangle, so vertex 4 is the cap's tip.
  ASSERT_EQ(mesh.CurrentVertCount(), 4 + 3);
  // The tip (p + f S) lies towards the second point.
  ExpectNear(At(mesh, 4), {5, 0}, "tip");
  EXPECT_EQ(mesh.Vertices()[4].position.z, 0);
  // Half a turn moves the tip from 5 units ahead of the start to 5 units behind it.
  line.capStart.angleOffset = 180;
  ExpectNear(At(Fill(line), 4), {-5, 0}, "turned tip");
}

TEST_F(LineDrawing, CapShapesWriteTheirGeometry) {
  struct Case {
    ShapeType shape;
    int vertices;
  };
  for (Case c : {Case{ShapeType::Diamond, 4}, Case{ShapeType::Square, 4}, Case{ShapeType::Triangle, 3},
                 Case{ShapeType::Circle, 33}}) {
    Line line;
    line.SetPoints({{0, 0}, {100, 0}});
    line.capEnd = {true, c.shape, 5, {1, 1, 1, 1}, 0};
    const auto& mesh = Fill(line);
    // Takes off the four vertices of the solid body, leaving the cap's own.
    EXPECT_EQ(mesh.CurrentVertCount() - 4, c.vertices) << static_cast<int>(c.shape);
  }
  // The circle's first triangle is flat: its first and third corners are the centre.
  Line line;
  line.SetPoints({{0, 0}, {100, 0}});
  line.capEnd = {true, ShapeType::Circle, 5, {1, 1, 1, 1}, 0};
  const auto& mesh = Fill(line);
  ExpectNear(At(mesh, 4), {100, 0}, "flat start");
  ExpectNear(At(mesh, 5), {105, 0}, "first rim point");
  EXPECT_EQ((Vector2{mesh.Vertices()[4].uv0.x, mesh.Vertices()[4].uv0.y}), (Vector2{1, 0}));
}

TEST_F(LineDrawing, DashesCoverEveryOtherStep) {
  // step = 4 x dash distance 5 = 20; a 70-long line has dashes [0, 20] and [40, 60].
  Line line;
  line.lineStyle = LineStyleType::Dashed;
  line.SetPoints({{0, 0}, {70, 0}});
  const auto& mesh = Fill(line);
  // Each dash is a quad of four vertices, so 0 and 4 are where the dashes start and 2 and 6 where
  // they end. The stretch from 60 to 70 stays a gap.
  ASSERT_EQ(mesh.CurrentVertCount(), 8);
  EXPECT_NEAR(At(mesh, 0).x, 0, 1e-4);
  EXPECT_NEAR(At(mesh, 2).x, 20, 1e-4);
  EXPECT_NEAR(At(mesh, 4).x, 40, 1e-4);
  EXPECT_NEAR(At(mesh, 6).x, 60, 1e-4);
  // Shorter than one step: no dash, only the end cap.
  line.capEnd.active = true;
  line.SetPoints({{0, 0}, {19, 0}});
  // At 19 units no step of 20 fits, so these four vertices belong to the cap.
  EXPECT_EQ(Fill(line).CurrentVertCount(), 4);
}

TEST_F(LineDrawing, DotsStandOnEveryOtherPassSixUnitsApart) {
  // step = 2 x 5 = 10, scaled by width 3 / 5: passes at 10, 16, 22, 28, 34; dots on 10, 22, 34.
  Line line;
  line.lineStyle = LineStyleType::Dotted;
  line.SetPoints({{0, 0}, {35, 0}});
  const auto& mesh = Fill(line);
  // Three diamonds of four vertices each; the passes at 16 and 28 are the gaps between them.
  ASSERT_EQ(mesh.CurrentVertCount(), 12);
  for (int dot = 0; dot < 3; ++dot) {
    // A diamond's corners 0 and 2 sit on the line, its size 3 either side of its centre.
    float centre = (At(mesh, dot * 4).x + At(mesh, dot * 4 + 2).x) / 2;
    EXPECT_NEAR(centre, 10 + 12 * dot, 1e-3) << dot;
  }
  // The first pass comes at 10, so a line of 9 ends before any dot, and with no cap active the
  // mesh stays empty.
  line.SetPoints({{0, 0}, {9, 0}});
  EXPECT_EQ(Fill(line).CurrentVertCount(), 0);
}

TEST_F(LineDrawing, TileModeLaysTextureAlongTheLength) {
  Line line;
  line.uvMode = UVMode::Tile;
  line.tileScale = 50;
  line.SetPoints({{0, 0}, {100, 0}, {100, 100}});
  const auto& mesh = Fill(line);
  ASSERT_EQ(mesh.CurrentVertCount(), 12);
  // The mesh holds the first segment at 0 to 3, the second at 4 to 7 and the joint last at 8 to
  // 11, although the joint lies between them on the path.
  auto u = [&](int i) { return mesh.Vertices()[static_cast<std::size_t>(i)].uv0; };
  EXPECT_FLOAT_EQ(u(0).x, 0);
  EXPECT_FLOAT_EQ(u(2).x, 2);  // 100 units at 50 a repeat
  EXPECT_FLOAT_EQ(u(2).y, 1);
  EXPECT_FLOAT_EQ(u(6).x, 4);  // the second segment ends at 200
  EXPECT_FLOAT_EQ(u(8).x, 2);  // the joint sits at 100
  // The renderer must end up with the line's own tile scale as well as the coordinates.
  EXPECT_FLOAT_EQ(lines->TilingScale(), 50);
}

TEST_F(LineDrawing, LinesWithoutWidthOrDashDrawNoStyleButKeepTheirMarkers) {
  // The unary plus turns each lambda into a plain function pointer; without it the three would
  // have different types and could not share one braced list.
  for (auto spoil :
       {+[](Line& l) { l.startWidth = 0; }, +[](Line& l) { l.endWidth = -1; }, +[](Line& l) { l.dashDistance = 0; }}) {
    Line line;
    line.capStart.active = true;
    line.SetPoints({{0, 0}, {100, 0}});
    spoil(line);
    // The active start cap must vanish along with the style. Only the animation's markers are
    // drawn on such a line, which the second fill shows.
    EXPECT_EQ(Fill(line).CurrentVertCount(), 0);
    line.animation.isActive = true;
    EXPECT_GT(Fill(line).CurrentVertCount(), 0);
  }
}

TEST_F(LineDrawing, MarkerTimeAdvancesWithTheFillAndWrapsAtTheLoop) {
  Line line;
  line.SetPoints({{0, 0}, {50, 0}});
  line.animation.isActive = true;
  line.animation.speed = 20;
  // spacing 35, loop = (floor(50 / 35) + 1) x 35 = 70.
  runtime.Tick(1.0);
  Fill(line);
  EXPECT_FLOAT_EQ(line.animation.Time(), 20);
  runtime.Tick(2.0);
  Fill(line);
  EXPECT_FLOAT_EQ(line.animation.Time(), 60);
  runtime.Tick(1.0);
  Fill(line);
  // Passing the loop restarts at 0 and does not carry the 10 units left over from 80 - 70.
  EXPECT_FLOAT_EQ(line.animation.Time(), 0);  // 80 is past the loop
}

TEST_F(LineDrawing, NothingIsWrittenOutsideAFill) {
  Vector2 quad[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // Called straight from the test with no fill under way, the quad is dropped.
  lines->AddUIVertexQuad(quad, lines->UVs(), {});
  EXPECT_EQ(lines->Mesh().CurrentVertCount(), 0);
}

}  // namespace
