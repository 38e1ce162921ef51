// The pure rules behind touch editing: segment distances and crossings, the strict selection
// tests, the label's follow angle, the start node of a connection and the menu's numbers.
#include "flowchart/graph/ConnectionLabel.h"
#include "flowchart/graph/ConnectionLabelRule.h"
#include "flowchart/graph/DragSelection.h"
#include "flowchart/graph/MenuText.h"
#include "flowchart/graph/PLXUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Halfday::Graph;
using Engine::Vector2;

// Feeds plain numbers to the editing rules and compares the results, with no runtime, canvas or
// fixture behind them. Most of the checks sit in tables of cases, so a new situation is one more
// row. The loops use EXPECT checks, which report a failing row and go on to the next, and the
// tests share no state.
TEST(EditingGeometry, DistanceToSegment) {
  struct Case {
    Vector2 pt, p1, p2;
    float distance;
  };
  const Case cases[] = {
      {{5, 3}, {0, 0}, {10, 0}, 3},   // above the middle
      {{-3, 4}, {0, 0}, {10, 0}, 5},  // beyond the start: to the end point
      {{13, 4}, {0, 0}, {10, 0}, 5},  // beyond the end
      {{3, 4}, {0, 0}, {0, 0}, 5},    // a point segment
  };
  for (const auto& k : cases) EXPECT_FLOAT_EQ(PLXUtility::FindDistanceToSegment(k.pt, k.p1, k.p2), k.distance);
}

TEST(EditingGeometry, OrientationAndSegmentCrossings) {
  EXPECT_EQ(PLXUtility::LineOrientation({0, 0}, {1, 1}, {2, 2}), 0);
  EXPECT_EQ(PLXUtility::LineOrientation({0, 0}, {0, 1}, {1, 1}), 1);  // v = (1)(1) - 0 > 0
  // Here the same difference is (0)(0) - (1)(1) = -1, and a negative value gives 2.
  EXPECT_EQ(PLXUtility::LineOrientation({0, 0}, {1, 0}, {1, 1}), 2);
  struct Case {
    const char* name;
    Vector2 p1, q1, p2, q2;
    bool meet;
  };
  const Case cases[] = {
      {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
      {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false},
      {"touching at an end", {0, 0}, {10, 0}, {10, 0}, {10, 5}, true},
      {"collinear, overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, true},
      {"collinear, apart", {0, 0}, {4, 0}, {5, 0}, {9, 0}, false},
      {"short of the other", {0, 0}, {4, 4}, {0, 10}, {10, 0}, false},
  };
  // A shared end point counts as meeting. The segment "short of the other" stops at (4, 4), where
  // x + y is 8, while the other segment lies on x + y = 10.
  for (const auto& k : cases) EXPECT_EQ(PLXUtility::DoLinesIntersect(k.p1, k.q1, k.p2, k.q2), k.meet) << k.name;
}

TEST(EditingGeometry, SelectionTestsAreStrict) {
  using namespace DragSelectionUtility;
  // The drag corners come in mixed order: the smaller x must become left and the larger y top,
  // since y grows upwards here.
  const SelectionRect r = GetSelectionV4Rect({10, 0}, {0, 10});
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.bottom, 0);
  EXPECT_TRUE(PointIsInsideRect({5, 5}, r));
  EXPECT_FALSE(PointIsInsideRect({0, 5}, r)) << "on the border is outside";
  EXPECT_FALSE(PointIsInsideRect({5, 10}, r));

  auto corners = [](float l, float b, float rt, float t) {
    return std::array<Vector2, 4>{Vector2{l, b}, Vector2{l, t}, Vector2{rt, t}, Vector2{rt, b}};
  };
  struct Case {
    const char* name;
    std::array<Vector2, 4> node;
    bool selected;
  };
  const Case cases[] = {
      {"a corner inside", corners(8, 8, 20, 20), true},
      {"crossing the top edge", corners(4, 5, 6, 15), true},
      {"crossing the left edge", corners(-5, 4, 5, 6), true},
      {"holding the whole selection", corners(-10, -10, 20, 20), false},
      {"beside it", corners(11, 0, 20, 10), false},
  };
  // The node from -10 to 20 encloses the selection: no corner of it falls inside and no edge meets
  // the border, so it does not count as selected.
  for (const auto& k : cases) EXPECT_EQ(RectIsInsideSelection(k.node, r), k.selected) << k.name;
}

TEST(EditingGeometry, LabelFollowAngle) {
  struct Case {
    float direction, offset, angle;
  };
  // The angle is direction - 90 + offset, with 180 more on the rows that get turned over: -45
  // gives -135 + 180 = 45, and 225 gives 135 + 180 = 315.
  const Case cases[] = {
      {-90, 0, -180},  // straight down
      {0, 0, -90},     // to the right
      {-45, 0, 45},    // down and right: kept upright
      {90, 0, 0},      // straight up
      {180, 0, 90},    // to the left
      {225, 0, 315},   // above 180 up to 270
      {0, 15, -75},    // with an offset
  };
  for (const auto& k : cases)
    EXPECT_FLOAT_EQ(ConnectionLabel::FollowAngle(k.direction, k.offset), k.angle) << k.direction;
  // NaN is unequal even to itself, so it needs its own check outside the table.
  EXPECT_TRUE(std::isnan(ConnectionLabel::FollowAngle(std::numeric_limits<float>::quiet_NaN(), 0)));
}

TEST(EditingGeometry, MenuNumbers) {
  struct Case {
    const char* text;
    std::optional<float> value;
  };
  const Case cases[] = {
      {"4", 4.0f},   {" 2.5 ", 2.5f}, {"-1e1", -10.0f}, {"+3", 3.0f}, {"-", std::nullopt}, {"", std::nullopt},
      {"4,5", std::nullopt}, {"abc", std::nullopt}, {"1.5x", std::nullopt}, {"nan", std::nullopt},
      {"inf", std::nullopt}, {"+-2", std::nullopt},
  };
  // Outer spaces are accepted, but the rest must be one finite number to its last character, which
  // rules out "1.5x", "nan" and a second sign.
  for (const auto& k : cases) EXPECT_EQ(MenuText::ReadNumber(k.text), k.value) << '"' << k.text << '"';
  EXPECT_EQ(MenuText::NumberText(3), "3");
  EXPECT_EQ(MenuText::NumberText(2.5f), "2.5");
  EXPECT_EQ(MenuText::CurveStyleNamed("Soft_Z_Shape"), CurveStyle::Soft_Z_Shape);
  // Names match by exact case; an unknown one gives no value instead of a default style.
  EXPECT_EQ(MenuText::CurveStyleNamed("soft_z_shape"), std::nullopt);
}

}  // namespace
