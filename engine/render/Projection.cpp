/*
 * Builds the matrices that carry points from the world to clip space, and converts between clip
 * points, screen pixels and world rays. WorldToScreen runs the forward path: view, projection,
 * then the divide by w in ClipToScreen. ScreenPointToRay goes back without a matrix inverse, from
 * the same field of view and aspect, so a change to the projection has to be made in both. Nothing
 * is cached between calls.
 */
#include "engine/render/Projection.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// Multiplying by this turns radians into degrees, dividing turns degrees into radians.
constexpr float kDegrees = 180.0f / kPi;

float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Normalized(Vector3 v) {
  float length = std::sqrt(Dot(v, v));
  // A zero or NaN length gives +z, avoiding a division by zero.
  return length > 0 ? v * (1.0f / length) : Vector3{0, 0, 1};
}

// Conjugate of a unit quaternion: the inverse rotation.
Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }

float Wrap360(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a < 0) a += 360.0f;
  // Adding 360 to a tiny negative such as -1e-6 rounds to exactly 360, which must become 0 to stay
  // below the limit.
  return a >= 360.0f ? 0.0f : a;
}

}  // namespace

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.At(r, k) * b.At(k, c);
      out.At(r, c) = sum;
    }
  return out;
}

Vector3 Matrix4::ApplyVector(Vector3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Matrix4 Matrix4::InverseAffine() const {
  // The 3×3 part by its adjugate, then the translation taken back through it.
  const float a = At(0, 0), b = At(0, 1), c = At(0, 2);
  const float d = At(1, 0), e = At(1, 1), f = At(1, 2);
  const float g = At(2, 0), h = At(2, 1), i = At(2, 2);
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  Matrix4 out;
  // Written as a negated comparison so that a NaN determinant also gives zeros. Uniform scales
  // count too: 1e-7 has determinant 1e-21 and is treated as singular.
  if (!(std::fabs(det) > 1e-20f)) {
    std::fill(std::begin(out.m), std::end(out.m), 0.0f);
    return out;
  }
  const float k = 1.0f / det;
  out.At(0, 0) = (e * i - f * h) * k;
  out.At(0, 1) = (c * h - b * i) * k;
  out.At(0, 2) = (b * f - c * e) * k;
  out.At(1, 0) = (f * g - d * i) * k;
  out.At(1, 1) = (a * i - c * g) * k;
  out.At(1, 2) = (c * d - a * f) * k;
  out.At(2, 0) = (d * h - e * g) * k;
  out.At(2, 1) = (b * g - a * h) * k;
  out.At(2, 2) = (a * e - b * d) * k;
  const Vector3 t{At(0, 3), At(1, 3), At(2, 3)};
  // Needs the finished 3×3 inverse. For a scale of 2 and a translation of 6, x maps back to 0.5x -
  // 3.
  const Vector3 back = out.ApplyVector(t);
  out.At(0, 3) = -back.x;
  out.At(1, 3) = -back.y;
  out.At(2, 3) = -back.z;
  return out;
}

Matrix4 Matrix4::Translation(Vector3 t) {
  Matrix4 out;
  out.At(0, 3) = t.x;
  out.At(1, 3) = t.y;
  out.At(2, 3) = t.z;
  return out;
}

Matrix4 Matrix4::Rotation(Quaternion q) {
  Matrix4 out;
  const Vector3 x = q.Rotate({1, 0, 0}), y = q.Rotate({0, 1, 0}), z = q.Rotate({0, 0, 1});
  const Vector3 axes[3] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    out.At(0, c) = axes[c].x;
    out.At(1, c) = axes[c].y;
    out.At(2, c) = axes[c].z;
  }
  return out;
}

Matrix4 Matrix4::Scaling(Vector3 s) {
  Matrix4 out;
  out.At(0, 0) = s.x;
  out.At(1, 1) = s.y;
  out.At(2, 2) = s.z;
  return out;
}

Matrix4 Matrix4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  // Scaling the rotation's columns equals multiplying by Scaling on the right, so scale acts
  // before rotation.
  Matrix4 out = Rotation(rotation);
  for (int r = 0; r < 3; ++r) {
    out.At(r, 0) *= scale.x;
    out.At(r, 1) *= scale.y;
    out.At(r, 2) *= scale.z;
  }
  out.At(0, 3) = position.x;
  out.At(1, 3) = position.y;
  out.At(2, 3) = position.z;
  return out;
}

Matrix4 ViewMatrix(const CameraView& view) {
  // The rightmost factor acts first: the eye moves to the origin, then the world turns against the
  // camera. The conjugate undoes the rotation only if it is a unit quaternion.
  return Matrix4::Rotation(Inverse(view.Rotation)) * Matrix4::Translation(view.Position * -1.0f);
}

Matrix4 ProjectionMatrix(const CameraView& view) {
  const float aspect = view.Height > 0 ? float(view.Width) / float(view.Height) : 1.0f;
  const float f = 1.0f / std::tan(view.VerticalFieldOfView / kDegrees * 0.5f);
  const float n = view.NearClip, far = view.FarClip;
  Matrix4 out;
  out.At(0, 0) = f / aspect;
  out.At(1, 1) = f;
  // z over w runs from -1 at the near plane to 1 at the far plane; w is the view depth.
  out.At(2, 2) = (far + n) / (far - n);
  // With near 0.3 and far 1000, a depth of 0.3 gives z of about -0.3, hence -1 after the divide.
  // Near and far must differ.
  out.At(2, 3) = -2.0f * far * n / (far - n);
  out.At(3, 2) = 1;
  out.At(3, 3) = 0;
  return out;
}

Matrix4 ViewProjectionMatrix(const CameraView& view) { return ProjectionMatrix(view) * ViewMatrix(view); }

std::optional<Vector2> ClipToScreen(const CameraView& view, ClipPoint clip) {
  // Testing before dividing keeps w away from zero as long as NearClip is positive; the negated
  // form also rejects NaN.
  if (!(clip.w >= view.NearClip)) return std::nullopt;
  const float inv = 1.0f / clip.w;
  return Vector2{(clip.x * inv + 1) * 0.5f * float(view.Width), (clip.y * inv + 1) * 0.5f * float(view.Height)};
}

std::optional<Vector3> WorldToScreen(const CameraView& view, Vector3 world) {
  const ClipPoint clip = ViewProjectionMatrix(view).Apply(world);
  auto screen = ClipToScreen(view, clip);
  if (!screen) return std::nullopt;
  return Vector3{screen->x, screen->y, clip.w};
}

Ray ScreenPointToRay(const CameraView& view, Vector2 screen) {
  const float aspect = view.Height > 0 ? float(view.Width) / float(view.Height) : 1.0f;
  const float t = std::tan(view.VerticalFieldOfView / kDegrees * 0.5f);
  // Pixel 480 of 1920 gives -0.5, halfway from the centre to the left edge. A zero-sized output
  // uses the centre.
  const float nx = view.Width > 0 ? screen.x / float(view.Width) * 2 - 1 : 0;
  const float ny = view.Height > 0 ? screen.y / float(view.Height) * 2 - 1 : 0;
  const Vector3 local = Normalized({nx * t * aspect, ny * t, 1});
  return {view.Position, Normalized(view.Rotation.Rotate(local))};
}

std::optional<float> IntersectPlane(const Ray& ray, Vector3 point, Vector3 normal) {
  const float facing = Dot(ray.Direction, normal);
  if (std::fabs(facing) < 1e-6f) return std::nullopt;
  // The normal's length cancels out here, though it still affects the parallel test above. From
  // height 10 straight down to a floor at 0 with an upward normal: -10 / -1 = 10.
  const float distance = Dot(point - ray.Origin, normal) / facing;
  if (!(distance >= 0) || !std::isfinite(distance)) return std::nullopt;
  return distance;
}

Vector3 EulerFromQuaternion(Quaternion q) {
  // The rotation is y · x · z: forward's height gives the pitch, its ground direction the yaw,
  // and the turned up axis the roll; at ±90° pitch the yaw takes it all.
  const Vector3 forward = q.Rotate({0, 0, 1});
  const Vector3 up = q.Rotate({0, 1, 0});
  const Vector3 right = q.Rotate({1, 0, 0});
  // Rounding can push the value just past 1, where asin would give NaN. Looking up by 30° comes
  // out as 330 after wrapping.
  const float pitch = std::asin(std::clamp(-forward.y, -1.0f, 1.0f));
  float yaw, roll;
  if (std::fabs(forward.y) < 0.99999f) {
    yaw = std::atan2(forward.x, forward.z);
    // Both heights carry the same factor, the cosine of the pitch, which cancels in the ratio
    // until it nears zero; hence the other branch within about 0.26° of vertical.
    roll = std::atan2(right.y, up.y);
  } else {
    yaw = std::atan2(-right.z, right.x);
    roll = 0;
  }
  return {Wrap360(pitch * kDegrees), Wrap360(yaw * kDegrees), Wrap360(roll * kDegrees)};
}

}  // namespace Engine
