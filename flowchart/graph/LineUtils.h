#pragma once
// Point paths of connection lines from four points in line coordinates: the first port, its
// control point, the other port's control point and the other port.
#include "flowchart/graph/GraphEnums.h"

#include "engine/kernel/Math.h"

#include <array>
#include <vector>

namespace Halfday::Graph::LineUtils {

inline constexpr int MinPoints = 5;
inline constexpr int MaxPoints = 15;

using FourPoints = std::array<Engine::Vector2, 4>;

std::vector<Engine::Vector2> ConvertLinePointsToCurve(const FourPoints& points, CurveStyle style);
// Right-angle routing for draw modes 1 to 3, else the curve of the style.
std::vector<Engine::Vector2> ConvertLinePointsByDrawMode(const FourPoints& points, CurveStyle style, DrawMode mode);

std::vector<Engine::Vector2> GetSPLineCurve(const FourPoints& controls);
int CalculateSPLineNumberOfPointsInLine(const FourPoints& controls);
Engine::Vector2 GetSPLinePoint(const FourPoints& controls, float t);
std::vector<Engine::Vector2> GetSoftZShape(Engine::Vector2 start, Engine::Vector2 corner1, Engine::Vector2 corner2,
                                           Engine::Vector2 end);
Engine::Vector2 GetCornerPoint(Engine::Vector2 p0, Engine::Vector2 p1, Engine::Vector2 p2, float t);
// The point d from p0 towards p1; p0 itself when they coincide.
Engine::Vector2 GetPointBetweenPoints(Engine::Vector2 p0, Engine::Vector2 p1, float d);

}  // namespace Halfday::Graph::LineUtils
