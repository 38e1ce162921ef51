// The sky sphere against the exact equirectangular mapping: screen probes over a yaw × pitch
// table (the centre, the edges and corners, the ±180° seam, near and at the poles) must be
// covered by a triangle whose affine texturing puts them within 2 px of where the exact
// projection shows that texel; the near plane clips instead of flipping (ClipSpaceMesh).
#include "engine/render/ClipSpaceMesh.h"
#include "engine/render/SkySphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using namespace Engine;

namespace {

constexpr float kPi = 3.14159265358979f;

CameraView View(float pitch, float yaw, float fov = 60) {
  CameraView view;
  view.Rotation = Quaternion::Euler({pitch, yaw, 0});
  view.VerticalFieldOfView = fov;
  view.Width = 1920;
  view.Height = 1080;
  return view;
}

// The texture coordinates each triangle covering a screen point gives it (affine across it).
std::vector<Vector2> SampledUvs(const DrawList& list, Vector2 p) {
  std::vector<Vector2> out;
  const auto& v = list.Vertices();
  const auto& idx = list.Indices();
  for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
    const RenderVertex &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
    const float d = (b.position.y - c.position.y) * (a.position.x - c.position.x) +
                    (c.position.x - b.position.x) * (a.position.y - c.position.y);
    if (std::fabs(d) < 1e-9f) continue;
    const float l0 = ((b.position.y - c.position.y) * (p.x - c.position.x) + (c.position.x - b.position.x) * (p.y - c.position.y)) / d;
    const float l1 = ((c.position.y - a.position.y) * (p.x - c.position.x) + (a.position.x - c.position.x) * (p.y - c.position.y)) / d;
    const float l2 = 1 - l0 - l1;
    const float e = -1e-5f;
    if (l0 < e || l1 < e || l2 < e) continue;
    out.push_back({a.uv.x * l0 + b.uv.x * l1 + c.uv.x * l2, a.uv.y * l0 + b.uv.y * l1 + c.uv.y * l2});
  }
  return out;
}

std::optional<Vector2> SampledUv(const DrawList& list, Vector2 p) {
  auto all = SampledUvs(list, p);
  if (all.empty()) return std::nullopt;
  return all.front();
}

// How far from p the exact projection shows the texel the draw list samples at p (the worst of
// the triangles covering p, which only share edges when none is folded over).
float ErrorPixels(const CameraView& view, const DrawList& list, Vector2 p) {
  const auto uvs = SampledUvs(list, p);
  if (uvs.empty()) return 1e9f;
  float worst = 0;
  for (Vector2 uv : uvs) {
    const auto exact = WorldToScreen(view, SkyDirection(uv) * 10.0f);
    worst = std::max(worst, exact ? std::hypot(exact->x - p.x, exact->y - p.y) : 1e9f);
  }
  return worst;
}

}  // namespace

TEST(SkySphereTest, TheExactMappingFacesTheImageCentreAhead) {
  struct Case {
    Vector3 direction;
    Vector2 uv;
  } cases[] = {
      {{0, 0, 1}, {0.5f, 0.5f}},  {{1, 0, 0}, {0.75f, 0.5f}}, {{-1, 0, 0}, {0.25f, 0.5f}},
      {{0, 1, 0}, {0.5f, 0}},     {{0, -1, 0}, {0.5f, 1}},    {{1, 1, 1}, {0.625f, 0.5f - 0.61548f / kPi}},
  };
  for (const Case& c : cases) {
    const Vector2 uv = SkyTextureCoordinates(c.direction);
    EXPECT_NEAR(uv.x, c.uv.x, 1e-4f);
    EXPECT_NEAR(uv.y, c.uv.y, 1e-4f);
    // And back to the direction (at a pole, whatever u).
    const Vector3 back = SkyDirection(uv);
    const float length = std::sqrt(c.direction.x * c.direction.x + c.direction.y * c.direction.y + c.direction.z * c.direction.z);
    EXPECT_NEAR(back.x, c.direction.x / length, 1e-4f);
    EXPECT_NEAR(back.y, c.direction.y / length, 1e-4f);
    EXPECT_NEAR(back.z, c.direction.z / length, 1e-4f);
  }
  // Behind, the seam: u is 0 or 1, the same column of the picture.
  const float behind = SkyTextureCoordinates({0, 0, -1}).x;
  EXPECT_TRUE(std::fabs(behind) < 1e-4f || std::fabs(behind - 1) < 1e-4f);
}

TEST(SkySphereTest, ProbesStayWithinTwoPixelsOfTheExactProjection) {
  const float pitches[] = {0, 30, -45, 70, -85, 89.5f, 90, -90};
  const float yaws[] = {0, 90, 179.5f, 180, 270};
  std::vector<Vector2> probes;
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 8; ++j) probes.push_back({0.5f + 1919.0f * float(i) / 12.0f, 0.5f + 1079.0f * float(j) / 8.0f});
  probes.push_back({960, 540});
  SkySphere sky;
  float worst = 0;
  std::string where;
  for (float pitch : pitches)
    for (float yaw : yaws) {
      const CameraView view = View(pitch, yaw);
      DrawList list;
      sky.Build(view, 7, {1, 1, 1, 1}, list);
      for (Vector2 p : probes) {
        const float error = ErrorPixels(view, list, p);
        if (error > worst) {
          worst = error;
          where = "pitch " + std::to_string(pitch) + " yaw " + std::to_string(yaw) + " at " + std::to_string(p.x) + "," +
                  std::to_string(p.y);
        }
      }
    }
  EXPECT_LE(worst, 2.0f) << where;
}

TEST(SkySphereTest, TheSeamAndThePolesLeaveNoGap) {
  // Along the seam column and the rows about a pole every pixel is covered.
  SkySphere sky;
  for (auto [pitch, yaw] : {std::pair{0.0f, 180.0f}, std::pair{-90.0f, 180.0f}, std::pair{90.0f, 0.0f}}) {
    const CameraView view = View(pitch, yaw);
    DrawList list;
    sky.Build(view, 7, {1, 1, 1, 1}, list);
    for (int y = 0; y < 1080; y += 7) ASSERT_TRUE(SampledUv(list, {960.25f, float(y) + 0.5f})) << pitch << " " << y;
    for (int x = 900; x < 1020; x += 3) ASSERT_TRUE(SampledUv(list, {float(x) + 0.5f, 540.25f})) << pitch << " " << x;
  }
}

TEST(SkySphereTest, AWideViewIsClippedAtTheNearPlane) {
  // At 170° the sphere reaches behind the eye: clipped triangles stay on the screen's side,
  // finite, and still cover the view.
  SkySphere sky;
  const CameraView view = View(10, 30, 170);
  DrawList list;
  sky.Build(view, 7, {0.5f, 0.25f, 1, 1}, list);
  ASSERT_FALSE(list.Vertices().empty());
  for (const RenderVertex& v : list.Vertices()) {
    ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
    EXPECT_LT(std::fabs(v.position.x), 1e6f);
    EXPECT_LT(std::fabs(v.position.y), 1e6f);
    EXPECT_EQ(v.color, (Color32{128, 64, 255, 255}));
  }
  for (Vector2 p : {Vector2{1, 1}, Vector2{1919, 1079}, Vector2{960, 540}, Vector2{5, 1000}}) EXPECT_TRUE(SampledUv(list, p));
  ASSERT_EQ(list.Commands().size(), 1u);
  EXPECT_EQ(list.Commands()[0].texture, 7u);
}

TEST(SkySphereTest, OnlyWhatFacesTheViewIsDrawn) {
  SkySphere sky;
  DrawList list;
  sky.Build(View(0, 0), 7, {1, 1, 1, 1}, list);
  const SkySphereOptions options;
  const std::size_t all = static_cast<std::size_t>(options.Segments) * static_cast<std::size_t>(options.Rings) * 6;
  EXPECT_LT(list.Indices().size(), all / 3);
}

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
