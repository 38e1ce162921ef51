/*
 * Plain vector, quaternion and colour values with the arithmetic that object transforms need.
 */
#pragma once
// Small value types for transforms and colours.
#include <cmath>

namespace Engine {

struct Vector2 {
  float x = 0, y = 0;
  friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  // Exact float comparison, with no tolerance.
  friend bool operator==(Vector2, Vector2) = default;
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend bool operator==(Vector3, Vector3) = default;
};

// The default is the identity: w = 1 leaves a vector unchanged.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  friend bool operator==(Quaternion, Quaternion) = default;

  // The product turns by b first, then by a, so a parent's rotation goes on the left.
  friend Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  // Expects unit length; with another length the result is not a pure rotation.
  Vector3 Rotate(Vector3 v) const {
    // v' = v + 2w(q×v) + 2(q×(q×v))
    Vector3 q{x, y, z};
    auto cross = [](Vector3 a, Vector3 b) {
      return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    Vector3 t = cross(q, v) * 2.0f;
    return v + t * w + cross(q, t);
  }
  // Degrees, applied z, then x, then y.
  static Quaternion Euler(Vector3 degrees) {
    // A quaternion holds half the angle, so k goes from degrees to half radians: 90 * k is about
    // 0.785, a quarter of pi.
    const float k = 3.14159265358979f / 360.0f;
    auto axis = [](float half, int i) {
      Quaternion q{0, 0, 0, std::cos(half)};
      (i == 0 ? q.x : i == 1 ? q.y : q.z) = std::sin(half);
      return q;
    };
    // The rightmost factor acts on the vector first, so the order reads from right to left.
    return axis(degrees.y * k, 1) * axis(degrees.x * k, 0) * axis(degrees.z * k, 2);
  }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

}  // namespace Engine
