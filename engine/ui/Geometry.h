/*
 * Supplies the small value types the UI computes positions with. An Affine2D holds where the two
 * axes go and an offset; transforms are combined by multiplication, and Apply carries points
 * through the result.
 */
#pragma once
// 2D affine transforms and rectangles for the UI (y up).
#include "engine/kernel/Math.h"

#include <algorithm>
#include <cmath>

namespace Engine {

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(Vector4, Vector4) = default;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float XMin() const { return x; }
  float YMin() const { return y; }
  float XMax() const { return x + width; }
  float YMax() const { return y + height; }
  Vector2 Min() const { return {x, y}; }
  Vector2 Max() const { return {x + width, y + height}; }
  Vector2 Size() const { return {width, height}; }
  Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // All four edges count as inside, so a point on the border shared by two touching rectangles is
  // in both.
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// p' = (a·x + c·y + tx, b·x + d·y + ty)
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Leaves out the translation, as fits directions and distances.
  Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // n acts first, then m: Translation({10, 0}) * Scaling(2, 2) takes (1, 1) to (12, 2), while the
  // other order gives (22, 2).
  friend Affine2D operator*(const Affine2D& m, const Affine2D& n) {
    return {m.a * n.a + m.c * n.b,       m.b * n.a + m.d * n.b,       m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d,       m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
  }
  float Determinant() const { return a * d - b * c; }
  Affine2D Inverse() const {
    float det = Determinant();
    // A collapsed transform, such as one with a scale of 0, has no inverse. The all-zero result
    // avoids the division and sends every point to the origin.
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    float i = 1.0f / det;
    return {d * i, -b * i, -c * i, a * i, (c * ty - d * tx) * i, (b * tx - a * ty) * i};
  }
  // An exact test on b and c, so a quarter turn does not count although its edges are parallel to
  // the axes.
  bool IsAxisAligned() const { return b == 0 && c == 0; }
  static Affine2D Translation(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2D Scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  // The 2D part of a transform: translation, rotation about z (from the quaternion), scale.
  static Affine2D FromTransform(Vector3 position, Quaternion rotation, Vector3 scale) {
    Vector3 xAxis = rotation.Rotate({scale.x, 0, 0});
    Vector3 yAxis = rotation.Rotate({0, scale.y, 0});
    return {xAxis.x, xAxis.y, yAxis.x, yAxis.y, position.x, position.y};
  }
};

// Each axis has its own factor, and t is not clamped: 1.5 goes past b.
inline Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
inline Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
inline float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace Engine
