// The fader canvases as the game loads them: the built-in templates through the pool manager.
#include "core/pools/ObjectPoolManager.h"
#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "screens/loading/UISceneLoader.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Halfday;

namespace {

// Both canvases go through one runtime in turn, so the first must be destroyed before the second
// is measured: a leftover loader would add its own quads to the draw list.
TEST(FaderTemplateTest, BothFaderCanvasesLoadAsLoadingScreensOnTop) {
  TestSupport::LogCapture log;
  RegisterUIComponents();
  RegisterLoadingScreenComponents();
  Runtime runtime;
  NullRenderer renderer{400, 300};
  UISystem ui{runtime, &renderer};
  Content::BuiltinResources resources;
  auto pools = ObjectPoolManager::Instance();
  for (bool video : {false, true}) {
    SCOPED_TRACE(video ? "video fader" : "music fader");
    auto task = video ? pools->GetResourceFaderVideoCanvas() : pools->GetResourceFaderCanvas();
    // The load finishes over frames, so the loop drives it, for at most 100 ticks of 0.1 s, which
    // is 10 virtual seconds.
    for (int i = 0; i < 100 && !task.IsDone(); ++i) runtime.Tick(0.1);
    ASSERT_TRUE(task.IsDone());
    auto* loader = dynamic_cast<UISceneLoader*>(task.Result());
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->_slider);
    ASSERT_TRUE(loader->_image);
    runtime.Tick(0.1);
    EXPECT_EQ(loader->Canvas()->SortingOrder(), UISceneLoader::SortingOrder);
    // Three quads of four vertices make 12; the fill still adds its quad at value 0.
    EXPECT_FLOAT_EQ(loader->_slider->Value(), 0);
    // Background, track and (empty) fill are drawn.
    EXPECT_EQ(ui.LastDrawList().Vertices().size(), 12u);
    // This reference keeps the object's memory valid, so Alive can be asked after the loader has
    // been destroyed.
    auto self = std::static_pointer_cast<UISceneLoader>(loader->shared_from_this());
    loader->OnLoadCompleted().Forget();
    runtime.TickFrames(20, 0.1);
    EXPECT_FALSE(Alive(self));
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
