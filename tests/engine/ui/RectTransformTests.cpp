/*
 * Checks where rectangles end up, first from anchors, pivots, canvas scale and transforms alone,
 * then under layout groups and a size fitter. Each test but the sorting one builds a small tree on
 * an 800 x 600 canvas and reads it back, mostly through Size and GetWorldCorners, whose corners
 * run clockwise from the bottom left. The plain rectangle tests read their results straight after
 * setting values. Layout needs a pass first: a runtime tick for the vertical and horizontal
 * groups, a forced rebuild for the grid.
 */
#include "tests/engine/ui/UiFixture.h"

#include "engine/ui/Layout.h"
#include "engine/ui/Screen.h"

using namespace Engine;

namespace {

class RectTransformTest : public UiTest::UiFixture {};

TEST_F(RectTransformTest, AnchorsPivotsAndSizeDeltaGiveTheRectangle) {
  // Parent: a 400×200 panel centred on the 800×600 canvas.
  auto canvas = MakeCanvas("Canvas");
  auto panel = GameObject::Create("Panel", canvas);
  // Only the size is set afterwards, so the panel's place relies on the default anchors and pivot,
  // which centre it: (800 - 400) / 2 = 200 from the left.
  auto panelRect = RectTransform::Ensure(*panel);
  panelRect->SetSizeDelta({400, 200});

  struct Case {
    const char* name;
    // The size is the anchor span times the parent's size, plus sizeDelta. The pivot sits at the
    // point between the anchors that the pivot fraction picks, moved by the anchored position. For
    // "stretched horizontally" the width is 1 * 400 + 0 and the height 0 + 30; the pivot is on the
    // top edge at 400 - 10 = 390, so the bottom is at 360.
    Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Vector2 size;
    Vector2 worldBottomLeft;
  };
  // Panel spans x 200..600, y 200..400 on screen.
  const Case cases[] = {
      {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {100, 50}, {350, 275}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {100, 50}, {210, 220}},
      {"top-right, pivot top right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {100, 50}, {100, 50}, {495, 345}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {380, 160}, {210, 220}},
      {"stretched horizontally", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 30}, {400, 30}, {200, 360}},
      {"anchor reference lerped by pivot", {0.25f, 0}, {0.75f, 0}, {0, 0}, {0, 0}, {0, 10}, {200, 10}, {300, 200}},
  };
  // The children pile up under one panel, which is harmless because it has no layout group: no
  // child affects another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto child = GameObject::Create(c.name, panel);
    auto rect = RectTransform::Ensure(*child);
    rect->SetAnchors(c.anchorMin, c.anchorMax);
    rect->SetPivot(c.pivot);
    rect->SetSizeDelta(c.sizeDelta);
    rect->SetAnchoredPosition(c.anchored);
    EXPECT_FLOAT_EQ(rect->Size().x, c.size.x);
    EXPECT_FLOAT_EQ(rect->Size().y, c.size.y);
    auto corners = rect->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, c.worldBottomLeft.x, 1e-3);
    EXPECT_NEAR(corners[0].y, c.worldBottomLeft.y, 1e-3);
    // Bottom left, top left, top right, bottom right.
    EXPECT_NEAR(corners[1].y - corners[0].y, c.size.y, 1e-3);
    EXPECT_NEAR(corners[2].x - corners[1].x, c.size.x, 1e-3);
    EXPECT_NEAR(corners[3].y, corners[0].y, 1e-3);
  }
}

TEST_F(RectTransformTest, RootCanvasFillsTheScreenDividedByItsScale) {
  auto canvas = MakeCanvas("Canvas");
  canvas->GetComponent<Canvas>()->SetScaleFactor(2);
  auto rect = canvas->GetComponent<RectTransform>();
  EXPECT_EQ(rect->Size(), (Vector2{400, 300}));
  auto corners = rect->GetWorldCorners();
  EXPECT_EQ(corners[0], (Vector2{0, 0}));
  EXPECT_EQ(corners[2], (Vector2{800, 600}));
  // A child 10 units from the left edge sits 20 pixels in.
  auto child = MakeRect("Child", canvas, {10, 10, 50, 50});
  // Canvas units become pixels by the scale of 2: the left edge is at 10 * 2 = 20 and the right at
  // (10 + 50) * 2 = 120.
  EXPECT_NEAR(RectTransform::Of(*child)->GetWorldCorners()[0].x, 20, 1e-4);
  EXPECT_NEAR(RectTransform::Of(*child)->GetWorldCorners()[2].x, 120, 1e-4);
}

TEST_F(RectTransformTest, RotationAndScaleComeFromTheKernelTransform) {
  auto canvas = MakeCanvas("Canvas");
  auto child = GameObject::Create("Child", canvas);
  auto rect = RectTransform::Ensure(*child);
  rect->SetSizeDelta({100, 20});
  child->LocalTransform().LocalRotation = Quaternion::Euler({0, 0, 90});
  child->LocalTransform().LocalScale = {2, 2, 1};
  auto corners = rect->GetWorldCorners();
  // Rotated a quarter turn about the centre (400, 300), doubled: 40 wide, 200 tall.
  EXPECT_NEAR(std::fabs(corners[2].x - corners[0].x), 40, 1e-3);
  EXPECT_NEAR(std::fabs(corners[2].y - corners[0].y), 200, 1e-3);
  // The turned rectangle covers x 380 to 420 and y 200 to 400. Without the rotation it would cover
  // x 300 to 500 and y 280 to 320, and both of these answers would be reversed.
  EXPECT_TRUE(rect->ContainsScreenPoint({400, 390}));
  EXPECT_FALSE(rect->ContainsScreenPoint({480, 300}));
  Vector2 local;
  // The point is 50 pixels above the centre. Undoing the quarter turn lays that offset along local
  // x, and undoing the doubling halves it to 25.
  ASSERT_TRUE(rect->ScreenPointToLocal({400, 350}, local));
  EXPECT_NEAR(local.x, 25, 1e-3);
  EXPECT_NEAR(local.y, 0, 1e-3);
}

TEST_F(RectTransformTest, ReparentingKeepsThePivotOnScreen) {
  auto canvas = MakeCanvas("Canvas");
  auto left = MakeRect("Left", canvas, {0, 0, 200, 200});
  auto right = MakeRect("Right", canvas, {300, 100, 200, 200});
  // The new parent's scale means the old offset can't just be shifted. To stay at (50, 60) on
  // screen the item needs (50 - 300) / 2 = -125 and (60 - 100) / 2 = -20 inside it.
  right->LocalTransform().LocalScale = {2, 2, 1};
  auto item = MakeRect("Item", left, {50, 60, 20, 20});
  auto rect = RectTransform::Of(*item);
  Vector2 before = rect->WorldPosition();
  rect->SetParent(right, true);
  EXPECT_NEAR(rect->WorldPosition().x, before.x, 1e-3);
  EXPECT_NEAR(rect->WorldPosition().y, before.y, 1e-3);
  rect->SetParent(left, false);  // keeps the anchored position instead
  EXPECT_EQ(item->Parent(), left.get());
}

TEST_F(RectTransformTest, SortingOrderIsClamped) {
  auto canvas = MakeCanvas("Canvas")->GetComponent<Canvas>();
  // Beyond the signed 16-bit range. Wrapping would turn 40000 into -25536 and send the topmost
  // canvas to the back, so the value has to stop at the limit.
  canvas->SetSortingOrder(40000);
  EXPECT_EQ(canvas->SortingOrder(), 32767);
  canvas->SetSortingOrder(-40000);
  EXPECT_EQ(canvas->SortingOrder(), -32768);
}

class LayoutTest : public UiTest::UiFixture {};

TEST_F(LayoutTest, VerticalGroupPlacesActiveChildrenWithPaddingAndSpacing) {
  auto canvas = MakeCanvas("Canvas");
  auto list = MakeRect("List", canvas, {0, 0, 200, 400});
  auto group = list->AddComponent<VerticalLayoutGroup>();
  // Left, right, top, bottom. The checks below depend on that order: width 200 - 10 - 10 = 180,
  // left edge at 10, first top 20 below the list's.
  group->padding = {10, 10, 20, 0};
  group->spacing = 5;
  // Otherwise the height left over in the 400-unit list would be shared out among the items, and
  // they would not keep their preferred 30 and 50.
  group->childForceExpandHeight = false;
  std::vector<Ref<GameObject>> items;
  for (int i = 0; i < 3; ++i) {
    auto item = MakeRect("Item" + std::to_string(i), list, {0, 0, 50, 50});
    auto element = item->AddComponent<LayoutElement>();
    element->preferredHeight = 30 + 10 * i;
    items.push_back(item);
  }
  // An inactive item gives up its spacing as well as its height, so only one gap of 5 lies between
  // the first and the third.
  items[1]->SetActive(false);  // skipped
  runtime.Tick();
  auto top = [](const Ref<GameObject>& o) { return RectTransform::Of(*o)->GetWorldCorners()[1].y; };
  auto height = [](const Ref<GameObject>& o) { return RectTransform::Of(*o)->Size().y; };
  EXPECT_FLOAT_EQ(top(items[0]), 400 - 20);
  EXPECT_FLOAT_EQ(height(items[0]), 30);
  EXPECT_FLOAT_EQ(top(items[2]), 400 - 20 - 30 - 5);
  EXPECT_FLOAT_EQ(height(items[2]), 50);
  // Width is controlled and expanded: the inner width.
  EXPECT_FLOAT_EQ(RectTransform::Of(*items[0])->Size().x, 180);
  EXPECT_FLOAT_EQ(RectTransform::Of(*items[0])->GetWorldCorners()[0].x, 10);
}

TEST_F(LayoutTest, HorizontalGroupSharesSurplusByFlexibleSize) {
  auto canvas = MakeCanvas("Canvas");
  auto row = MakeRect("Row", canvas, {0, 0, 300, 40});
  auto group = row->AddComponent<HorizontalLayoutGroup>();
  group->childForceExpandWidth = false;
  auto a = MakeRect("A", row, {});
  a->AddComponent<LayoutElement>()->preferredWidth = 100;
  auto b = MakeRect("B", row, {});
  auto be = b->AddComponent<LayoutElement>();
  be->preferredWidth = 50;
  // Preferred widths use 150 of the 300 units. B alone has a flexible share, so it takes the whole
  // surplus: 50 + 150 = 200, while A stays at 100.
  be->flexibleWidth = 1;
  runtime.Tick();
  EXPECT_FLOAT_EQ(RectTransform::Of(*a)->Size().x, 100);
  EXPECT_FLOAT_EQ(RectTransform::Of(*b)->Size().x, 200);
  EXPECT_FLOAT_EQ(RectTransform::Of(*b)->GetWorldCorners()[0].x, 100);
}

TEST_F(LayoutTest, GridAndContentSizeFitterResolveImmediately) {
  auto canvas = MakeCanvas("Canvas");
  auto gridObject = MakeRect("Grid", canvas, {0, 0, 100, 100});
  // With the pivot at the top left, the fitter's resize grows the grid to the right and downwards.
  RectTransform::Of(*gridObject)->SetPivot({0, 1});
  auto grid = gridObject->AddComponent<GridLayoutGroup>();
  grid->cellSize = {40, 30};
  grid->spacing = {10, 5};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  auto fitter = gridObject->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  std::vector<Ref<GameObject>> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(MakeRect("Cell" + std::to_string(i), gridObject, {}));
  LayoutRebuilder::ForceRebuildLayoutImmediate(*RectTransform::Of(*gridObject));
  // Five cells in three columns make two rows, which gives 140 x 65 instead of the 100 x 100 the
  // grid was created with.
  EXPECT_EQ(RectTransform::Of(*gridObject)->Size(), (Vector2{3 * 40 + 2 * 10, 2 * 30 + 5}));
  // Cell 4 is row 1, column 1, from the top left.
  auto corners = RectTransform::Of(*cells[4])->GetWorldCorners();
  Vector2 gridTopLeft = RectTransform::Of(*gridObject)->GetWorldCorners()[1];
  // One column over is a cell and a gap, 40 + 10 = 50, and one row down is 30 + 5 = 35.
  EXPECT_FLOAT_EQ(corners[1].x - gridTopLeft.x, 50);
  EXPECT_FLOAT_EQ(gridTopLeft.y - corners[1].y, 35);
  EXPECT_EQ(RectTransform::Of(*cells[4])->Size(), (Vector2{40, 30}));
}

}  // namespace
