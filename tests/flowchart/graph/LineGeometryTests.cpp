// Point paths of the curve styles and draw modes, and the path queries.
#include "flowchart/graph/Line.h"
#include "flowchart/graph/LineUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Halfday::Graph;
using Engine::Vector2;

// A port at (0, 0) with its control point 50 to the right; the other port at (300, -200)
// with its control point 50 to its left.
const LineUtils::FourPoints kPorts{Vector2{0, 0}, Vector2{50, 0}, Vector2{250, -200}, Vector2{300, -200}};
// Control points on the straight line between the ports.
const LineUtils::FourPoints kCollinear{Vector2{0, 0}, Vector2{100, 0}, Vector2{200, 0}, Vector2{300, 0}};

TEST(LinePointCounts, EachStyleAndModeGivesItsNumberOfPoints) {
  struct Case {
    const char* name;
    LineUtils::FourPoints points;
    CurveStyle style;
    DrawMode mode;
    std::size_t count;
  };
  const Case cases[] = {
      {"spline, collinear controls", kCollinear, CurveStyle::Spline, DrawMode::Straight, 6},
      {"z shape", kPorts, CurveStyle::Z_Shape, DrawMode::Straight, 4},
      {"soft z", kPorts, CurveStyle::Soft_Z_Shape, DrawMode::Straight, 12},
      {"soft z, control point on its port",
       {Vector2{0, 0}, Vector2{0, 0}, Vector2{250, -200}, Vector2{300, -200}},
       CurveStyle::Soft_Z_Shape,
       DrawMode::Straight,
       7},
      {"line", kPorts, CurveStyle::Line, DrawMode::Straight, 2},
      {"right angle", kPorts, CurveStyle::Spline, DrawMode::RightAngle, 4},
      {"vertical first", kPorts, CurveStyle::Spline, DrawMode::VerticalFirst, 3},
      {"horizontal first", kPorts, CurveStyle::Soft_Z_Shape, DrawMode::HorizontalFirst, 3},
      {"style out of range", kPorts, static_cast<CurveStyle>(7), DrawMode::Straight, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LineUtils::ConvertLinePointsByDrawMode(c.points, c.style, c.mode).size(), c.count) << c.name;
}

TEST(LinePointCounts, SplineSegmentsGrowWithCornerSharpnessUpToFifteen) {
  EXPECT_EQ(LineUtils::CalculateSPLineNumberOfPointsInLine(kCollinear), 5);
  // A right angle at a control point: the sharpest corner.
  LineUtils::FourPoints rightAngle{Vector2{0, 0}, Vector2{100, 0}, Vector2{100, 0}, Vector2{100, 100}};
  EXPECT_EQ(LineUtils::CalculateSPLineNumberOfPointsInLine(rightAngle), 15);
  auto curve = LineUtils::GetSPLineCurve(rightAngle);
  EXPECT_EQ(curve.size(), 16u);
  EXPECT_EQ(curve.front(), (Vector2{0, 0}));
  EXPECT_EQ(curve.back(), (Vector2{100, 100}));
}

TEST(LinePointCounts, RoutedPathsTurnAtTheirCorners) {
  auto right = LineUtils::ConvertLinePointsByDrawMode(kPorts, CurveStyle::Line, DrawMode::RightAngle);
  EXPECT_EQ(right[1], (Vector2{150, 0}));
  EXPECT_EQ(right[2], (Vector2{150, -200}));
  auto vertical = LineUtils::ConvertLinePointsByDrawMode(kPorts, CurveStyle::Line, DrawMode::VerticalFirst);
  EXPECT_EQ(vertical[1], (Vector2{0, -200}));
  auto horizontal = LineUtils::ConvertLinePointsByDrawMode(kPorts, CurveStyle::Line, DrawMode::HorizontalFirst);
  EXPECT_EQ(horizontal[1], (Vector2{300, 0}));
}

TEST(LinePointCounts, SoftZRoundsItsCornersBetweenTheLegs) {
  auto path = LineUtils::ConvertLinePointsToCurve(kPorts, CurveStyle::Soft_Z_Shape);
  // Corners at (25, 0) and (275, -200); the first sample of each corner is a third of the
  // leg from its corner back towards the start.
  EXPECT_EQ(path[0], (Vector2{0, 0}));
  EXPECT_NEAR(path[1].x, 25 - 25.0f / 3, 1e-4);
  EXPECT_NEAR(path[1].y, 0, 1e-4);
  EXPECT_EQ(path[11], (Vector2{300, -200}));
}

TEST(LineDegenerateGeometry, CoincidingCornersAndZeroLegsStayFinite) {
  const LineUtils::FourPoints cases[] = {
      {Vector2{10, 10}, Vector2{10, 10}, Vector2{10, 10}, Vector2{10, 10}},  // everything on one point
      {Vector2{0, 0}, Vector2{100, 0}, Vector2{-100, 0}, Vector2{0, 0}},     // corners meet in the middle
  };
  for (const auto& four : cases)
    for (CurveStyle style : {CurveStyle::Spline, CurveStyle::Z_Shape, CurveStyle::Soft_Z_Shape, CurveStyle::Line}) {
      Line line;
      line.SetPoints(LineUtils::ConvertLinePointsToCurve(four, style));
      for (Vector2 p : line.Points()) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
      for (float f : {0.0f, 0.5f, 1.0f}) {
        PointAndAngle at = line.LerpLine(f);
        EXPECT_TRUE(std::isfinite(at.point.x) && std::isfinite(at.point.y) && std::isfinite(at.angle));
      }
    }
}

TEST(LinePathQueries, LengthSegmentsAndInterpolation) {
  Line line;
  line.SetPoints({{0, 0}, {30, 0}, {30, 40}});
  EXPECT_FLOAT_EQ(line.Length(), 70);
  struct Case {
    float distance;
    int index;
    float before;
  };
  for (Case c : {Case{0, 0, 0}, Case{30, 0, 0}, Case{31, 1, 30}, Case{70, 1, 30}, Case{71, 0, 0}}) {
    auto at = line.GetPreviousPointAndLength(c.distance);
    EXPECT_EQ(at.index, c.index) << c.distance;
    EXPECT_FLOAT_EQ(at.before, c.before) << c.distance;
  }
  PointAndAngle half = line.LerpLine(0.5f);  // 35 along: 5 up the second segment
  EXPECT_NEAR(half.point.x, 30, 1e-4);
  EXPECT_NEAR(half.point.y, 5, 1e-4);
  EXPECT_EQ(line.LerpLineLength(50).point, (Vector2{30, 20}));
  // Past the end falls back to the first segment's end.
  EXPECT_EQ(line.LerpLineLength(500).point, (Vector2{30, 0}));
  Line single;
  single.SetPoints({{5, 5}});
  EXPECT_EQ(single.LerpLine(0.5f).point, (Vector2{0, 0}));
}

}  // namespace
