// The example screens from their shipped scene and built-in resources: EXUI brings in the
// example canvas without showing itself, each press of the canvas's button opens one popup
// shown at once, and the popup's close button destroys it.
#include "core/loadinglayer/ExampleScreens.h"
#include "core/loadinglayer/LoadingLayerComponents.h"
#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Gathers at most one T for each active object. The callback returns true for every object so that
// the walk reaches them all, and objects already marked destroyed are left out even if the walk
// still visits them.
template <typename T>
std::vector<Ref<T>> Live() {
  std::vector<Ref<T>> out;
  Runtime::Current().Scenes().ForEachActiveObject([&](GameObject& o) {
    if (auto c = o.GetComponent<T>(); c && !o.IsDestroyed()) out.push_back(c);
    return true;
  });
  return out;
}

TEST(ExampleScreens, TheCanvasComesInAndEachPressOpensAPopupItsCloseButtonDestroys) {
  TestSupport::LogCapture log;
  // The component types are registered before the scene loads, because scene data refers to its
  // components by type.
  RegisterUIComponents();
  Halfday::RegisterLoadingLayerComponents();
  RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
  Runtime runtime(options);
  Content::BuiltinResources resources;
  NullRenderer renderer{800, 600};
  UISystem ui{runtime, &renderer};
  runtime.Tick();
  ASSERT_TRUE(LoadSceneFromAssets("UIExamples", LoadSceneMode::Single).IsValid());
  runtime.TickFrames(3);
  auto exui = runtime.Scenes().FindFirst<Halfday::EXUI>();
  ASSERT_TRUE(exui);
  EXPECT_EQ(exui->CanvasGroup()->Alpha(), 0) << "it does not show itself";
  auto canvases = Live<Halfday::ExCanvas>();
  // This has to be an assertion that ends the test, since the first element is used right below.
  ASSERT_EQ(canvases.size(), 1u);
  EXPECT_EQ(canvases[0]->Owner().Name(), "ExCanvas1(Clone)");

  // Both presses fall in the same frame and still have to give two separate popups, not one that
  // is reused.
  for (int i = 0; i < 2; ++i) canvases[0]->_callPopupBtn->onClick.Invoke();
  runtime.TickFrames(3);
  auto popups = Live<Halfday::EXPopup>();
  ASSERT_EQ(popups.size(), 2u);
  for (auto& popup : popups) EXPECT_EQ(popup->CanvasGroup()->Alpha(), 1) << "shown with no fade";

  popups[0]->_closeBtn->onClick.Invoke();
  runtime.TickFrames(1);
  // The reference held in popups keeps the component reachable, so its owner can still be asked
  // after the destruction. The count below then shows that the other popup stayed.
  EXPECT_TRUE(popups[0]->Owner().IsDestroyed());
  EXPECT_EQ(Live<Halfday::EXPopup>().size(), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
