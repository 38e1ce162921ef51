// The grid fit, the slider tint, the tiled background that follows a zoom and the sprite atlas
// manager, over a real UI system on the virtual clock.
#include "core/uihelpers/GridScala.h"
#include "core/uihelpers/SliderColorChanger.h"
#include "core/uihelpers/SpriteAtlasManager.h"
#include "core/uihelpers/TiledBackgroundFollowsScroll.h"
#include "engine/render/PixelImage.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/LogCapture.h"

#include <limits>
#include <optional>

using namespace Engine;
using Halfday::GridScala;
using Halfday::SliderColorChanger;
using Halfday::SpriteAtlasManager;
using Halfday::TiledBackgroundFollowsScroll;

namespace {

class UIHelpersTest : public UiTest::UiFixture {
 protected:
  TestSupport::LogCapture log;
};

// Each case builds its own canvas, parent and grid, wakes the grid once and compares the cell size
// and the published values.
TEST_F(UIHelpersTest, GridFitsItsParentOnceAndKeepsTheTemplateRatio) {
  struct Case {
    const char* name;
    Vector2 template_, parentSize;
    int rows, cols;
    Vector2 spacing;
    Padding padding;
    bool symmetrical;
    std::optional<Vector2> fitted;  // none: nothing changes, nothing is published
  };
  // Worked sizes: 707 / 7 = 101 wide, and 101 × 150 / 100 = 151.5 high. The wide cell starts from
  // the rows instead: 600 / 6 = 100 high, then 150 wide. With spacing, 757 - 20 of padding - 6
  // gaps of 5 is again 707. For the halves, 703.5 / 7 = 100.5 rounds to 100, where rounding up
  // would give 101. Only the first axis is rounded, as 151.5 shows.
  const Case cases[] = {
      {"a tall cell fills the columns", {100, 150}, {707, 900}, 6, 7, {0, 0}, {}, false, Vector2{101, 151.5f}},
      {"a wide cell fills the rows", {150, 100}, {2000, 600}, 6, 7, {0, 0}, {}, false, Vector2{150, 100}},
      {"spacing and padding come off first",
       {100, 150},
       {757, 900},
       6,
       7,
       {5, 0},
       {10, 10, 0, 0},
       false,
       Vector2{101, 151.5f}},
      {"halves round to even", {100, 200}, {703.5f, 900}, 6, 7, {0, 0}, {}, false, Vector2{100, 200}},
      {"a square template changes nothing", {100, 100}, {707, 900}, 6, 7, {0, 0}, {}, false, std::nullopt},
      {"a template without width is refused", {0, 150}, {707, 900}, 6, 7, {0, 0}, {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto canvas = MakeCanvas("Canvas");
    auto parent = MakeRect("Parent", canvas, {0, 0, c.parentSize.x, c.parentSize.y});
    auto gridObject = GameObject::Create("Grid", parent);
  RectTransform::Ensure(*gridObject);
    RectTransform::Ensure(*gridObject);  // as scene data gives every UI object
    // Inactive while its fields are filled in; otherwise the fit would run on waking with no grid
    // or parent set.
    gridObject->SetActive(false);
    auto grid = gridObject->AddComponent<GridLayoutGroup>();
    grid->cellSize = c.template_;
    grid->spacing = c.spacing;
    grid->padding = c.padding;
    auto fit = gridObject->AddComponent<GridScala>();
    fit->grid = grid;
    fit->parent = RectTransform::Ensure(*parent);
    fit->rows = c.rows;
    fit->cols = c.cols;
    fit->isSymmetrical = c.symmetrical;
    std::vector<Vector2> published;
    // Subscribed before the wake, because the property hands its current value to a new subscriber
    // and the fit then adds the second one.
    auto subscription = fit->currentGridCellSize.AsObservable().Subscribe([&](Vector2 v) { published.push_back(v); });
    gridObject->SetActive(true);  // wakes: the fit runs
    EXPECT_EQ(grid->cellSize.x, c.fitted ? c.fitted->x : c.template_.x);
    EXPECT_EQ(grid->cellSize.y, c.fitted ? c.fitted->y : c.template_.y);
    // The count also proves that the fit ran where the fitted size equals the template, as in the
    // wide and the half cases; the cell size alone could not tell.
    ASSERT_EQ(published.size(), c.fitted ? 2u : 1u);  // the first is the property's (0, 0)
    if (c.fitted) {
      EXPECT_EQ(published.back().x, c.fitted->x);
    }
    // A later change of the parent's size does not refit.
    RectTransform::Ensure(*parent)->SetSizeDelta({c.parentSize.x * 2, c.parentSize.y * 2});
    // Two frames give a refit the chance to happen; the cell must still have its first size.
    runtime.TickFrames(2);
    EXPECT_EQ(grid->cellSize.x, c.fitted ? c.fitted->x : c.template_.x);
    // The callback writes into this case's vector, so it is detached before the vector goes out of
    // scope.
    subscription.Dispose();
    GameObject::Destroy(canvas);
    // Lets the destroy take effect, so the next case starts without this canvas.
    runtime.Tick();
  }
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no ratio to keep"));
}

TEST_F(UIHelpersTest, ASymmetricalGridAdjustsTheAxesItsFitterLeavesFree) {
  auto canvas = MakeCanvas("Canvas");
  auto parent = MakeRect("Parent", canvas, {0, 0, 707, 600});
  auto gridObject = GameObject::Create("Grid", parent);
  RectTransform::Ensure(*gridObject);
  gridObject->SetActive(false);
  auto grid = gridObject->AddComponent<GridLayoutGroup>();
  auto fitter = gridObject->AddComponent<ContentSizeFitter>();
  // Both axes are left free, so the grid may set both sides of the cell.
  fitter->verticalFit = ContentSizeFitter::FitMode::Unconstrained;
  fitter->horizontalFit = ContentSizeFitter::FitMode::Unconstrained;
  auto fit = gridObject->AddComponent<GridScala>();
  fit->grid = grid;
  fit->parent = RectTransform::Ensure(*parent);
  fit->contentFilter = fitter;
  fit->isSymmetrical = true;
  gridObject->SetActive(true);
  // Each axis is fitted on its own: 707 / 7 = 101 and 600 / 6 = 100. No template ratio is kept,
  // unlike in the cases above.
  EXPECT_EQ(grid->cellSize.x, 101);
  EXPECT_EQ(grid->cellSize.y, 100);
  EXPECT_EQ(fit->LastSize().x, 707);
}

TEST_F(UIHelpersTest, SliderTintRunsFromTheEndColourToTheStartColourByTheClampedValue) {
  auto canvas = MakeCanvas("Canvas");
  auto slider = MakeRect("Slider", canvas, {0, 0, 200, 20})->AddComponent<Slider>();
  auto fill = MakeImage("Fill", canvas, {0, 0, 200, 20});
  auto tint = slider->Owner().AddComponent<SliderColorChanger>();
  tint->slider = slider;
  tint->fillImage = fill;
  tint->_colorStart = {0, 1, 0, 1};
  tint->_colorEnd = {1, 0, 0, 0.5f};
  struct Case {
    float max, value;
    Color expected;
  };
  // At 0.25 the mix is end + 0.25 × (start - end): red 0.75, green 0.25, alpha 0.5 + 0.125 =
  // 0.625. The last case shows that the raw value is clamped to 1, not divided by the maximum: 5
  // of 10 gives the full start colour, not a half mix.
  for (Case c : {Case{1, 0, {1, 0, 0, 0.5f}}, Case{1, 1, {0, 1, 0, 1}}, Case{1, 0.25f, {0.75f, 0.25f, 0, 0.625f}},
                 Case{10, 5, {0, 1, 0, 1}}}) {
    SCOPED_TRACE(c.value);
    // The maximum goes first, so that 5 is already within the range when it is set.
    slider->SetMaxValue(c.max);
    slider->SetValue(c.value);
    // The tint follows the slider on the frame, so the colour is read only after a tick.
    runtime.Tick();
    const Color got = fill->GetColor();
    EXPECT_FLOAT_EQ(got.r, c.expected.r);
    EXPECT_FLOAT_EQ(got.g, c.expected.g);
    EXPECT_FLOAT_EQ(got.b, c.expected.b);
    EXPECT_FLOAT_EQ(got.a, c.expected.a);
  }
}

TEST_F(UIHelpersTest, TiledBackgroundShowsSquareTexelsAndSensitivityFollowsTheZoom) {
  runtime.Tick();  // the UI system sets the screen's size from its renderer
  auto canvas = MakeCanvas("Canvas");
  auto content = MakeRect("Content", canvas, {0, 0, 800, 600});
  auto scroll = canvas->AddComponent<ScrollRect>();
  auto background = MakeRect("Background", canvas, {0, 0, 800, 600})->AddComponent<RawImage>();
  auto holder = GameObject::Create("Follower", canvas);
  // Held inactive until its references and base sensitivity are set, since the texture rectangle
  // is worked out as it wakes.
  holder->SetActive(false);
  auto follower = holder->AddComponent<TiledBackgroundFollowsScroll>();
  follower->scrollRect = scroll;
  follower->rawImage = background;
  follower->zoomContentRectTransform = RectTransform::Ensure(*content);
  follower->BaseSensitivity = 4;
  holder->SetActive(true);
  const Rect uv = background->UvRect();
  EXPECT_FLOAT_EQ(uv.height, 1 / 1.618f);
  // The width is the height's share times the 4:3 aspect, about 0.824 against 0.618, so texels
  // cover as many pixels across as down.
  EXPECT_FLOAT_EQ(uv.width, 800.0f / 600.0f / 1.618f);

  struct Case {
    float zoom, sensitivity;  // 99: left as it was
  };
  // One float step above 2, so an exact comparison would see a new zoom and overwrite the 99.
  const float tiny = 2 * (1 + 1e-7f);  // within the relative tolerance of 2: not a change
  // The order matters, as each zoom is compared with the one before it. With a base of 4, zoom 2
  // gives 4 / 2 = 2 and zoom 0.5 gives 4 / 0.5 = 8; the first case keeps the scale the follower
  // woke with.
  for (Case c : {Case{1, 99}, Case{2, 2}, Case{tiny, 99}, Case{0.5f, 8}}) {
    SCOPED_TRACE(c.zoom);
    // A marker that no case computes, so an untouched sensitivity can be told from one written
    // again.
    scroll->scrollSensitivity = 99;
    content->LocalTransform().LocalScale = {c.zoom, c.zoom, 1};
    runtime.Tick();
    EXPECT_FLOAT_EQ(scroll->scrollSensitivity, c.sensitivity);
  }
  // Beside zero a relative tolerance shrinks to nothing, so a tiny absolute one must take over: it
  // accepts the smallest positive float but not 1e-40.
  EXPECT_FALSE(TiledBackgroundFollowsScroll::Approximately(0, 1e-40f));
  EXPECT_TRUE(TiledBackgroundFollowsScroll::Approximately(0, std::numeric_limits<float>::denorm_min()));
}

TEST_F(UIHelpersTest, SpriteAtlasManagerHandsOutSpritesAndWarnsOfMissingOnes) {
  auto manager = GameObject::Create("Atlas")->AddComponent<SpriteAtlasManager>();
  auto texture = std::make_shared<TextureHandle>(renderer, renderer.CreateTexture(PixelImage(64, 64)));
  manager->_spriteAtlas = std::make_shared<SpriteAtlas>("Rooms", texture);
  manager->_spriteAtlas->Add("mock_library", {0, 0, 32, 32});
  // Available without a tick: the manager becomes the instance as it wakes.
  EXPECT_EQ(SpriteAtlasManager::Instance(), manager);
  EXPECT_NE(manager->GetSprite("mock_library"), nullptr);
  // Checked between the two lookups, so a warning raised for a sprite that exists cannot hide
  // behind the expected one.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(manager->GetSprite("mock_attic"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Sprite mock_attic not found"));
}

}  // namespace
