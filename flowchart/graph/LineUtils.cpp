/*
 * Builds the point path of a connection from four points: the two ends and a control point for
 * each. The draw mode is looked at first; the right-angled modes use the ends alone, and Straight
 * hands over to the curve style. Splines are sampled more densely the more they bend, and the soft
 * Z replaces each corner with a short sampled curve.
 */
#include "flowchart/graph/LineUtils.h"

#include <algorithm>
#include <cmath>

namespace Halfday::Graph::LineUtils {

using Engine::Vector2;

namespace {

float Distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
Vector2 Mid(Vector2 a, Vector2 b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

float UnsignedAngle(Vector2 a, Vector2 b) {
  double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
  // A vector of almost no length has no usable direction, and dividing by the product could fail.
  if (la * lb < 1e-15) return 0;
  // Rounding can push the cosine just past 1, where acos would return NaN.
  double c = std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.0, 1.0);
  return static_cast<float>(std::acos(c));
}

}  // namespace

std::vector<Vector2> ConvertLinePointsToCurve(const FourPoints& p, CurveStyle style) {
  switch (style) {
    case CurveStyle::Spline: return GetSPLineCurve(p);
    // Each corner lies halfway from an end to its control point: (0,0), (80,0), (120,100),
    // (200,100) gives corners (40,0) and (160,100).
    case CurveStyle::Z_Shape: return {p[0], Mid(p[0], p[1]), Mid(p[2], p[3]), p[3]};
    case CurveStyle::Soft_Z_Shape: return GetSoftZShape(p[0], Mid(p[0], p[1]), Mid(p[2], p[3]), p[3]);
    case CurveStyle::Line: return {p[0], p[3]};
  }
  return {};
}

std::vector<Vector2> ConvertLinePointsByDrawMode(const FourPoints& p, CurveStyle style, DrawMode mode) {
  Vector2 a = p[0], d = p[3];
  switch (mode) {
    case DrawMode::RightAngle: {
      // Ends (0,0) and (100,40) turn at x = 50: (0,0), (50,0), (50,40), (100,40).
      float m = (a.x + d.x) * 0.5f;
      return {a, {m, a.y}, {m, d.y}, d};
    }
    case DrawMode::VerticalFirst: return {a, {a.x, d.y}, d};
    case DrawMode::HorizontalFirst: return {a, {d.x, a.y}, d};
    case DrawMode::Straight: break;
  }
  return ConvertLinePointsToCurve(p, style);
}

int CalculateSPLineNumberOfPointsInLine(const FourPoints& c) {
  float a1 = UnsignedAngle(c[0] - c[1], c[3] - c[1]);
  float a2 = UnsignedAngle(c[0] - c[2], c[3] - c[2]);
  // Takes the angle at each control point between the directions to both ends. A control point on
  // the straight line between the ends has sine 0 and asks for MinPoints; a right angle has sine 1
  // and asks for MaxPoints.
  float sharpness = std::max(std::fabs(std::sin(a1)), std::fabs(std::sin(a2)));
  return static_cast<int>(sharpness * static_cast<float>(MaxPoints - MinPoints) + static_cast<float>(MinPoints));
}

Vector2 GetSPLinePoint(const FourPoints& c, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float u = 1 - t;
  float k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
  return {k0 * c[0].x + k1 * c[1].x + k2 * c[2].x + k3 * c[3].x, k0 * c[0].y + k1 * c[1].y + k2 * c[2].y + k3 * c[3].y};
}

std::vector<Vector2> GetSPLineCurve(const FourPoints& c) {
  int n = CalculateSPLineNumberOfPointsInLine(c);
  std::vector<Vector2> out;
  out.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) out.push_back(GetSPLinePoint(c, static_cast<float>(i) / static_cast<float>(n)));
  // The end is added as given, not computed, so the path meets it exactly; n steps make n + 1
  // points.
  out.push_back(c[3]);
  return out;
}

Vector2 GetCornerPoint(Vector2 p0, Vector2 p1, Vector2 p2, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float u = 1 - t;
  // The curve starts at p0, ends at p2 and is pulled towards p1 without reaching it: (0,0),
  // (10,0), (10,10) at t = 0.5 gives (7.5, 2.5).
  return {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
}

Vector2 GetPointBetweenPoints(Vector2 p0, Vector2 p1, float d) {
  float length = Distance(p0, p1);
  if (!(length > 0)) return p0;
  // The distance is not limited to p1; a larger d continues past it on the same line.
  return p0 + (p1 - p0) * (d / length);
}

std::vector<Vector2> GetSoftZShape(Vector2 start, Vector2 corner1, Vector2 corner2, Vector2 end) {
  static constexpr float kSamples[] = {0, 0.2f, 0.4f, 0.6f, 0.8f};
  std::vector<Vector2> out;
  out.reserve(12);
  out.push_back(start);
  // A corner's radius is a third of its leg; a corner on its own end adds nothing.
  float d1 = Distance(corner1, start) / 3;
  if (d1 > 0) {
    // With start (0,0) and corner1 (30,0) the radius is 10, so the bend begins at (20,0) and heads
    // for a point 10 along the middle leg.
    Vector2 a = GetPointBetweenPoints(corner1, start, d1), b = GetPointBetweenPoints(corner1, corner2, d1);
    for (float t : kSamples) out.push_back(GetCornerPoint(a, corner1, b, t));
  }
  float d2 = Distance(corner2, end) / 3;
  if (d2 > 0) {
    Vector2 c = GetPointBetweenPoints(corner2, end, d2), e = GetPointBetweenPoints(corner2, corner1, d2);
    // Runs from the middle leg towards the end, the reverse of how c and e were built, to keep the
    // points in path order.
    for (float t : kSamples) out.push_back(GetCornerPoint(e, corner2, c, t));
  }
  out.push_back(end);
  return out;
}

}  // namespace Halfday::Graph::LineUtils
