#pragma once
// The 3D projection a camera draws through, as pure functions: world → view → clip → screen.
// World and view space are left-handed with y up; a camera looks along its +z, x to its right.
// Clip space keeps the view depth in w, so a point is in front of the eye when w ≥ near.
// Screen points are pixels with y up and the origin at the bottom left, as in draw lists.
#include "engine/kernel/Math.h"

#include <optional>

namespace Engine {

struct ClipPoint {
  float x = 0, y = 0, z = 0, w = 1;
};

// Column-major: m[column * 4 + row]; points are columns (p' = M · p).
struct Matrix4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& At(int row, int column) { return m[column * 4 + row]; }
  float At(int row, int column) const { return m[column * 4 + row]; }
  friend Matrix4 operator*(const Matrix4& a, const Matrix4& b);
  ClipPoint Apply(Vector3 p) const {  // with w = 1
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]};
  }
  Vector3 ApplyPoint(Vector3 p) const { return Dehomogenize(Apply(p)); }
  Vector3 ApplyVector(Vector3 v) const;  // without the translation
  // The inverse of a matrix made of translations, rotations and scales (no projection); a
  // singular one gives all zeros.
  Matrix4 InverseAffine() const;

  static Matrix4 Translation(Vector3 t);
  static Matrix4 Rotation(Quaternion q);
  static Matrix4 Scaling(Vector3 s);
  // Translation · rotation · scale, as a transform is applied.
  static Matrix4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);

 private:
  static Vector3 Dehomogenize(ClipPoint p) { return {p.x, p.y, p.z}; }
};

// What a projection needs of a camera: where it is, where it looks and the output it fills.
struct CameraView {
  Vector3 Position;
  Quaternion Rotation;
  float VerticalFieldOfView = 60;  // degrees
  float NearClip = 0.3f;
  float FarClip = 1000;
  int Width = 0, Height = 0;  // output pixels
};

struct Ray {
  Vector3 Origin;
  Vector3 Direction;  // unit length
};

// World to the camera's own axes.
Matrix4 ViewMatrix(const CameraView& view);
// View to clip space: x and y over w in -1..1 inside the view, w the view depth.
Matrix4 ProjectionMatrix(const CameraView& view);
// Both, in one matrix.
Matrix4 ViewProjectionMatrix(const CameraView& view);
// Clip point to screen pixels; nullopt when it lies behind the near plane.
std::optional<Vector2> ClipToScreen(const CameraView& view, ClipPoint clip);
// Screen pixels (z: the view depth); nullopt behind the near plane.
std::optional<Vector3> WorldToScreen(const CameraView& view, Vector3 world);
// The ray from the eye through a screen point (pixels, y up).
Ray ScreenPointToRay(const CameraView& view, Vector2 screen);
// Where a ray meets the plane through `point` with normal `normal`: the distance along the
// ray, nullopt when parallel or behind the origin.
std::optional<float> IntersectPlane(const Ray& ray, Vector3 point, Vector3 normal);

// Euler angles (degrees, 0 ≤ a < 360, applied z, then x, then y) of a rotation. Near ±90°
// pitch yaw and roll are not told apart, so a read-back need not give the angles set: keep the
// angles where they matter (Camera).
Vector3 EulerFromQuaternion(Quaternion q);

}  // namespace Engine
