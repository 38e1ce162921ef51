// The helpers' scene as the assets ship it: read through scene data, its grid, tint, zoom and
// loading overlay behave as their own tests say.
#include "core/loadinglayer/LoadScreenIngameLayer.h"
#include "core/loadinglayer/LoadingLayerComponents.h"
#include "core/uihelpers/GridScala.h"
#include "core/uihelpers/SliderColorChanger.h"
#include "core/uihelpers/TiledBackgroundFollowsScroll.h"
#include "core/uihelpers/UIHelperComponents.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Looks in the scenes of the current runtime, so one must exist. The result may be empty, which is
// why the test asserts each one before using it.
template <typename T>
Ref<T> Find() {
  return Runtime::Current().Scenes().FindFirst<T>();
}

TEST(UIHelpersSceneTest, TheShippedSceneFitsTintsFollowsTheZoomAndHidesItsOverlay) {
  TestSupport::LogCapture log;
  // Scene data names its components by type, so all three sets are registered before the load.
  RegisterUIComponents();
  Halfday::RegisterScreenHelperComponents();
  Halfday::RegisterLoadingLayerComponents();
  RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
  Runtime runtime(options);
  NullRenderer renderer{800, 600};
  UISystem ui{runtime, &renderer};
  // A frame before the load lets the UI system take the screen size from the 800×600 renderer, so
  // layout done as the scene wakes sees the real size.
  runtime.Tick();
  ASSERT_TRUE(LoadSceneFromAssets("UIHelpers", LoadSceneMode::Single).IsValid());
  runtime.Tick();

  auto grid = Find<Halfday::GridScala>();
  ASSERT_TRUE(grid);
  EXPECT_FLOAT_EQ(grid->grid->cellSize.x, 101);
  EXPECT_FLOAT_EQ(grid->grid->cellSize.y, 151.5f);

  auto tint = Find<Halfday::SliderColorChanger>();
  ASSERT_TRUE(tint);
  const Color fill = tint->fillImage->GetColor();
  // A quarter of the way from the end colour to the start colour: red 0.9 - 0.175 = 0.725, and on
  // the next line green 0.2 + 0.1625 = 0.3625.
  EXPECT_NEAR(fill.r, 0.9f - 0.7f * 0.25f, 1e-5);
  EXPECT_NEAR(fill.g, 0.2f + 0.65f * 0.25f, 1e-5);

  auto follower = Find<Halfday::TiledBackgroundFollowsScroll>();
  ASSERT_TRUE(follower);
  follower->zoomContentRectTransform->Owner().LocalTransform().LocalScale = {2, 2, 1};
  runtime.Tick();
  // Sensitivity is the base divided by the zoom, so doubling the content's scale halves it and a
  // drag feels the same.
  EXPECT_FLOAT_EQ(follower->scrollRect->scrollSensitivity, 0.5f);

  auto layer = Find<Halfday::LoadScreenIngameLayer>();
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->m_CanvasGroup->Alpha(), 0);  // its first frame hid it
  layer->LoadResoucesHandler(0.5f, false);
  // Half progress reads 49, not 50; the text is compared exactly.
  EXPECT_EQ(layer->m_PercentText->GetText(), "Loading... 49%");
  layer->BringToFront();
  EXPECT_EQ(layer->m_Canvas->SortingOrder(), 1);
  // The capture started before the registrations, so a complaint from loading or from any step
  // above fails the test.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

}  // namespace
