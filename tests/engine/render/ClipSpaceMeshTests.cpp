// The near plane clips instead of flipping: triangles reaching behind the eye keep their part
// in front, those wholly outside one side of the view are dropped.
#include "engine/render/ClipSpaceMesh.h"

#include <gtest/gtest.h>

using namespace Engine;

TEST(ClipSpaceMeshTest, TrianglesAreClippedAtTheNearPlaneAndCulledOutsideTheView) {
  // A 200 × 100 view, 90° high: at depth d a point at height d is on the top edge.
  CameraView view;
  view.VerticalFieldOfView = 90;
  view.NearClip = 1;
  view.Width = 200;
  view.Height = 100;
  const Matrix4 m = ViewProjectionMatrix(view);
  auto vertex = [&](Vector3 p, float u) { return ClipVertex{m.Apply(p), {255, 255, 255, 255}, {u, 0}}; };
  struct Case {
    const char* name;
    Vector3 a, b, c;
    std::size_t triangles;
    float uvMin, uvMax;  // the u range left after clipping
  } cases[] = {
      {"in front", {-1, 0, 4}, {1, 0, 4}, {0, 1, 4}, 1, 0, 1},
      {"one corner behind: a quad", {-1, 0, 4}, {1, 0, 4}, {0, 0, -2}, 2, 0, 1},
      {"two corners behind: a smaller triangle", {0, 0, 3}, {-1, 0, -1}, {1, 0, -1}, 1, 0, 1},
      {"all behind", {0, 0, -3}, {-1, 0, -1}, {1, 0, -1}, 0, 0, 0},
      {"wholly off the right edge", {9, 0, 4}, {10, 0, 4}, {9, 1, 4}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClipVertex vertices[3] = {vertex(c.a, 0), vertex(c.b, 0.5f), vertex(c.c, 1)};
    const std::uint32_t indices[3] = {0, 1, 2};
    ClipSpaceMesh mesh;
    DrawList list;
    mesh.Append(view, vertices, 3, indices, 3, 5, std::nullopt, list);
    ASSERT_EQ(list.Indices().size(), c.triangles * 3);
    for (const RenderVertex& v : list.Vertices()) {
      // Clipped corners lie on the near plane: within the view's width there, never flipped.
      EXPECT_GE(v.position.x, -1000);
      EXPECT_LE(v.position.x, 1200);
      EXPECT_GE(v.uv.x, c.uvMin - 1e-5f);
      EXPECT_LE(v.uv.x, c.uvMax + 1e-5f);
    }
  }
  // A corner behind is replaced by points on the near plane, where depth 1 meets the edges:
  // from (±1, 0, 4) to (0, 0, -2) the near plane is crossed at x = ±(1 − 3/6).
  const ClipVertex quad[3] = {vertex({-1, 0, 4}, 0), vertex({1, 0, 4}, 0.5f), vertex({0, 0, -2}, 1)};
  const std::uint32_t indices[3] = {0, 1, 2};
  ClipSpaceMesh mesh;
  DrawList list;
  mesh.Append(view, quad, 3, indices, 3, 5, std::nullopt, list);
  float xMin = 1e9f, xMax = -1e9f;
  for (const RenderVertex& v : list.Vertices()) {
    xMin = std::min(xMin, v.position.x);
    xMax = std::max(xMax, v.position.x);
  }
  // Screen x = (x / depth / aspect + 1) · 100 with aspect 2: ±0.5 at depth 1 is 75 and 125.
  EXPECT_NEAR(xMin, 75, 1e-3f);
  EXPECT_NEAR(xMax, 125, 1e-3f);
}
