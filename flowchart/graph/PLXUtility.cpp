/*
 * Supplies id generation, range and rotation arithmetic, and plane geometry as free functions
 * whose only lasting state is a random generator per thread. DistanceToConnection measures a
 * polyline by calling FindDistanceToSegment on its segments. DoLinesIntersect combines the turn
 * test of LineOrientation with the box test of PointIsOnSegment.
 */
#include "flowchart/graph/PLXUtility.h"

#include "flowchart/graph/Connection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>

namespace Halfday::Graph::PLXUtility {

std::string GenerateSID() {
  // Seeded once per thread, so threads need no lock to draw ids.
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uint64_t bits[2] = {random(), random()};
  // Written by hand: a graph write makes thousands, and a format call costs more than the draw.
  static constexpr char hex[] = "0123456789abcdef";
  std::string sid(36, '-');
  std::size_t at = 0;
  for (int i = 0; i < 32; ++i) {
    // The string starts as all dashes, so stepping over these four positions leaves the separators
    // in place.
    if (at == 8 || at == 13 || at == 18 || at == 23) ++at;
    // Takes four bits at a time from the top: i = 0 shifts by 60, i = 15 by 0, and i = 16 starts
    // on the second word.
    sid[at++] = hex[(bits[i / 16] >> (60 - 4 * (i % 16))) & 0xf];
  }
  return sid;
}

float ConvertScale(float oldValue, float oldMin, float oldMax, float newMin, float newMax) {
  // 5 from 0..10 to 0..100 gives 50. The result is not clamped, so 15 gives 150, and oldMin must
  // differ from oldMax because their difference is the divisor.
  return (oldValue - oldMin) * (newMax - newMin) / (oldMax - oldMin) + newMin;
}

Engine::Vector3 RotatePointAroundPoint(Engine::Vector3 point1, Engine::Vector3 point2, float angle) {
  float a = angle * std::numbers::pi_v<float> / 180.0f;
  float dx = point1.x - point2.x, dy = point1.y - point2.y;
  return {point2.x + dx * std::cos(a) - dy * std::sin(a), point2.y + dx * std::sin(a) + dy * std::cos(a), 0};
}

float FindDistanceToSegment(Engine::Vector2 pt, Engine::Vector2 p1, Engine::Vector2 p2) {
  float dx = p2.x - p1.x, dy = p2.y - p1.y;
  float lengthSquared = dx * dx + dy * dy;
  if (lengthSquared == 0) return std::hypot(pt.x - p1.x, pt.y - p1.y);
  // t is how far along the segment the nearest point lies. For (0,0)-(10,0) and the point (13,4)
  // it is 1.3, clamped to 1, so the distance is measured to the end point and is 5.
  float t = std::clamp(((pt.x - p1.x) * dx + (pt.y - p1.y) * dy) / lengthSquared, 0.0f, 1.0f);
  return std::hypot(pt.x - (p1.x + t * dx), pt.y - (p1.y + t * dy));
}

float DistanceToConnection(const Connection& connection, Engine::Vector2 point, float maxDistance) {
  const auto& points = connection.line.Points();
  float best = std::numeric_limits<float>::infinity();
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Engine::Vector2 a = points[i - 1], b = points[i];
    // A segment whose box lies farther than the best so far cannot be closer.
    const float reach = std::min(best, maxDistance);
    if (point.x < std::min(a.x, b.x) - reach || point.x > std::max(a.x, b.x) + reach ||
        point.y < std::min(a.y, b.y) - reach || point.y > std::max(a.y, b.y) + reach)
      continue;
    float d = FindDistanceToSegment(point, a, b);
    if (d <= maxDistance && d < best) best = d;
  }
  return best;
}

bool PointIsOnSegment(Engine::Vector2 p, Engine::Vector2 q, Engine::Vector2 r) {
  return q.x <= std::max(p.x, r.x) && q.x >= std::min(p.x, r.x) && q.y <= std::max(p.y, r.y) &&
         q.y >= std::min(p.y, r.y);
}

int LineOrientation(Engine::Vector2 p, Engine::Vector2 q, Engine::Vector2 r) {
  float v = (q.y - p.y) * (r.x - q.x) - (q.x - p.x) * (r.y - q.y);
  if (v == 0) return 0;
  // For p (0,0), q (1,0), r (1,1) v is -1, which gives 2.
  return v > 0 ? 1 : 2;
}

bool DoLinesIntersect(Engine::Vector2 p1, Engine::Vector2 q1, Engine::Vector2 p2, Engine::Vector2 q2) {
  int o1 = LineOrientation(p1, q1, p2), o2 = LineOrientation(p1, q1, q2);
  int o3 = LineOrientation(p2, q2, p1), o4 = LineOrientation(p2, q2, q1);
  // Each segment's ends lie on different sides of the other. The checks below settle collinear
  // cases: (0,0)-(2,0) and (1,0)-(3,0) have four zero orientations and meet through the box test.
  if (o1 != o2 && o3 != o4) return true;
  if (o1 == 0 && PointIsOnSegment(p1, p2, q1)) return true;
  if (o2 == 0 && PointIsOnSegment(p1, q2, q1)) return true;
  if (o3 == 0 && PointIsOnSegment(p2, p1, q2)) return true;
  return o4 == 0 && PointIsOnSegment(p2, q1, q2);
}

}  // namespace Halfday::Graph::PLXUtility
