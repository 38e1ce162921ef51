// The camera's projection as pure functions: world points to screen pixels over a table of
// camera turns, rays back through screen points, and the Euler read-back.
#include "engine/render/Projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace Engine;

namespace {

constexpr float kPi = 3.14159265358979f;
// Tangent of an angle given in degrees, as the tables state their angles.
float Tan(float degrees) { return std::tan(degrees * kPi / 180); }

// Builds a 1920 × 1080 view and leaves the field of view and near plane at CameraView's defaults.
// The expected values below rely on a vertical field of view of 60 degrees, hence the many uses of
// Tan(30).
CameraView View(Vector3 euler, Vector3 position = {}) {
  CameraView view;
  view.Position = position;
  view.Rotation = Quaternion::Euler(euler);
  view.Width = 1920;
  view.Height = 1080;
  return view;
}

struct ScreenCase {
  const char* name;
  Vector3 euler;
  Vector3 position;
  Vector3 world;
  // Empty when the point must not project at all. Screen y grows upwards, so the top edge is 1080.
  std::optional<Vector3> screen;  // x, y, depth
};

}  // namespace

TEST(ProjectionTest, WorldPointsLandWhereTheCameraLooks) {
  // Half the visible height at depth 10 is 10 · tan 30° ≈ 5.77; the 16:9 aspect widens that to
  // about 10.26.
  const float halfWidth = 10 * Tan(30) * 16.0f / 9.0f;  // the right edge at depth 10
  // In the roll case the point 2 units up appears to the right of the centre: 2 / 5.77 · 540 ≈ 187
  // pixels, so x is about 1147.
  const ScreenCase cases[] = {
      {"ahead", {}, {}, {0, 0, 10}, Vector3{960, 540, 10}},
      {"top edge", {}, {}, {0, 10 * Tan(30), 10}, Vector3{960, 1080, 10}},
      {"bottom edge", {}, {}, {0, -10 * Tan(30), 10}, Vector3{960, 0, 10}},
      {"right edge", {}, {}, {halfWidth, 0, 10}, Vector3{1920, 540, 10}},
      {"left edge", {}, {}, {-halfWidth, 0, 10}, Vector3{0, 540, 10}},
      {"behind", {}, {}, {0, 0, -10}, std::nullopt},
      {"beside the eye", {}, {}, {5, 0, 0}, std::nullopt},
      {"nearer than the near plane", {}, {}, {0, 0, 0.1f}, std::nullopt},
      {"yaw 90 looks along +x", {0, 90, 0}, {}, {10, 0, 0}, Vector3{960, 540, 10}},
      {"yaw 90: +z is on the left, beside", {0, 90, 0}, {}, {0, 0, 10}, std::nullopt},
      {"yaw 180 looks along -z", {0, 180, 0}, {}, {0, 0, -10}, Vector3{960, 540, 10}},
      {"pitch 30 looks down", {30, 0, 0}, {}, {0, -5, 5 * std::sqrt(3.0f)}, Vector3{960, 540, 10}},
      {"pitch 30: the horizon ahead is at the top", {30, 0, 0}, {}, {0, 0, 10}, Vector3{960, 1080, 10 * std::cos(kPi / 6)}},
      {"moved camera", {}, {3, 2, -4}, {3, 2, 6}, Vector3{960, 540, 10}},
      {"roll 90 turns the camera's right to +y", {0, 0, 90}, {}, {0, 2, 10}, Vector3{960 + 2 / (Tan(30) * 10) * 540, 540, 10}},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto screen = WorldToScreen(View(c.euler, c.position), c.world);
    // Must stop on a mismatch, because the lines below dereference both optionals after testing
    // only one.
    ASSERT_EQ(screen.has_value(), c.screen.has_value());
    if (!screen) continue;
    EXPECT_NEAR(screen->x, c.screen->x, 0.05f);
    EXPECT_NEAR(screen->y, c.screen->y, 0.05f);
    EXPECT_NEAR(screen->z, c.screen->z, 1e-3f);
  }
}

TEST(ProjectionTest, ScreenRaysPassBackThroughTheirProjection) {
  const Vector3 turns[] = {{}, {0, 135, 0}, {-40, 300, 0}, {85, 20, 10}};
  const Vector2 points[] = {{960, 540}, {0, 0}, {1919, 1079}, {100, 900}};
  for (Vector3 euler : turns)
    for (Vector2 p : points) {
      // The position is away from the origin, so a ray that ignored it would not project back to
      // its pixel.
      const CameraView view = View(euler, {1, -2, 3});
      const Ray ray = ScreenPointToRay(view, p);
      // Points on the ray in front of the near plane share one pixel, so the distance 7 is
      // arbitrary.
      const auto back = WorldToScreen(view, ray.Origin + ray.Direction * 7);
      ASSERT_TRUE(back);
      EXPECT_NEAR(back->x, p.x, 0.05f);
      EXPECT_NEAR(back->y, p.y, 0.05f);
    }
}

TEST(ProjectionTest, PlaneHitsAreAheadOfTheRayOnly) {
  const Ray ray{{0, 0, 0}, {0, 0, 1}};
  // The result is the distance along the ray: from the origin along +z, the plane through z = 4 is
  // hit at 4.
  EXPECT_NEAR(*IntersectPlane(ray, {0, 0, 4}, {0, 0, -1}), 4, 1e-6f);
  EXPECT_FALSE(IntersectPlane(ray, {0, 0, -4}, {0, 0, 1}));  // behind
  EXPECT_FALSE(IntersectPlane(ray, {0, 1, 0}, {0, 1, 0}));   // parallel
}

TEST(ProjectionTest, AffineInverseUndoesATransform) {
  // The scale differs per axis, so transposing the rotation part would not be enough to invert
  // this matrix.
  const Matrix4 m = Matrix4::TRS({1, 2, 3}, Quaternion::Euler({20, 70, -10}), {2, 0.5f, 3});
  const Vector3 p{4, -5, 6};
  const Vector3 back = m.InverseAffine().ApplyPoint(m.ApplyPoint(p));
  EXPECT_NEAR(back.x, p.x, 1e-4f);
  EXPECT_NEAR(back.y, p.y, 1e-4f);
  EXPECT_NEAR(back.z, p.z, 1e-4f);
  // Flattening y to 0 cannot be undone. The inverse is then all zeros, not infinities or NaN.
  const Matrix4 flat = Matrix4::Scaling({1, 0, 1}).InverseAffine();
  for (float v : flat.m) EXPECT_EQ(v, 0);
}

TEST(ProjectionTest, EulerReadBackGivesTheAnglesAwayFromTheGimbal) {
  // The angles lie between 0 and 360, the form in which they are read back: a pitch of 10 degrees
  // upwards is 350, not -10. The pitches also stay within 90 degrees of level, where the angles
  // are unambiguous.
  const Vector3 angles[] = {{0, 0, 0}, {30, 200, 10}, {350, 45, 0}, {60, 359, 300}};
  for (Vector3 a : angles) {
    const Vector3 back = EulerFromQuaternion(Quaternion::Euler(a));
    EXPECT_NEAR(back.x, a.x, 0.01f);
    EXPECT_NEAR(back.y, a.y, 0.01f);
    EXPECT_NEAR(back.z, a.z, 0.01f);
  }
  // At straight down, yaw and roll are one turn: the rotation survives, the angles need not.
  const Quaternion down = Quaternion::Euler({90, 30, 20});
  const Vector3 back = EulerFromQuaternion(down);
  // Compares the axes the two rotations produce instead of their angles. Forward points straight
  // down in both, so its y is about -1, and right lies in the horizontal plane, where x and z
  // capture the remaining turn.
  const Vector3 f1 = down.Rotate({0, 0, 1}), f2 = Quaternion::Euler(back).Rotate({0, 0, 1});
  const Vector3 r1 = down.Rotate({1, 0, 0}), r2 = Quaternion::Euler(back).Rotate({1, 0, 0});
  EXPECT_NEAR(f1.y, f2.y, 1e-3f);
  EXPECT_NEAR(r1.x, r2.x, 1e-3f);
  EXPECT_NEAR(r1.z, r2.z, 1e-3f);
}
