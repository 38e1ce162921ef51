#pragma once
// Small helpers of the kit's model.
#include "engine/kernel/Math.h"

#include <string>

namespace Halfday::Graph {
class Connection;
}

namespace Halfday::Graph::PLXUtility {

// A new GUID as 32 lower-case hexadecimal digits in groups 8-4-4-4-12.
std::string GenerateSID();
// The linear remap of a value from one range to another.
float ConvertScale(float oldValue, float oldMin, float oldMax, float newMin, float newMax);
// point1 turned by angle degrees about point2 (z of the result is 0).
Engine::Vector3 RotatePointAroundPoint(Engine::Vector3 point1, Engine::Vector3 point2, float angle);


// Plane geometry on x and y, for picking lines and selecting by rectangle.
// The distance from pt to the segment p1-p2 (to p1 when they coincide).
float FindDistanceToSegment(Engine::Vector2 pt, Engine::Vector2 p1, Engine::Vector2 p2);
// The smallest distance from the point to a segment of the connection's line that is at most
// maxDistance; infinity when none is that close.
float DistanceToConnection(const Connection& connection, Engine::Vector2 point, float maxDistance);
// q lies within the bounding box of p and r, borders included.
bool PointIsOnSegment(Engine::Vector2 p, Engine::Vector2 q, Engine::Vector2 r);
// 0 collinear, 1 clockwise, 2 counter-clockwise.
int LineOrientation(Engine::Vector2 p, Engine::Vector2 q, Engine::Vector2 r);
// The segments p1-q1 and p2-q2 cross or touch.
bool DoLinesIntersect(Engine::Vector2 p1, Engine::Vector2 q1, Engine::Vector2 p2, Engine::Vector2 q2);

}  // namespace Halfday::Graph::PLXUtility
