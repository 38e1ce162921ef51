// The helpers' scene as the assets ship it, rendered by SDL's software renderer (offscreen
// driver) and compared with its reference image: the fitted grid, the tinted slider bar and the
// tiled background, with the loading overlay hidden by its first frame.
#include "core/loadinglayer/LoadingLayerComponents.h"
#include "core/uihelpers/UIHelperComponents.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/UIComponents.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/support/ScreenshotMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Engine;

namespace {

std::filesystem::path Reference() {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : HALFDAY_TEST_FIXTURES_DIR) / "ui" / "helpers-scene.png";
}

TEST(UIHelpersScreenshotTest, TheHelpersSceneMatchesTheReferenceImage) {
  RegisterUIComponents();
  Halfday::RegisterScreenHelperComponents();
  Halfday::RegisterLoadingLayerComponents();
  RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
  Runtime runtime(options);
  SdlBackend backend(runtime, UiTests::SoftwareWindow(800, 600));
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  backend.Frame();
  ASSERT_TRUE(LoadSceneFromAssets("UIHelpers", LoadSceneMode::Single).IsValid());
  for (int i = 0; i < 5; ++i) backend.Frame();
  auto pixels = backend.Renderer().ReadPixels();
  ASSERT_TRUE(pixels.has_value());
  TestSupport::MatchesReference(*pixels, Reference());
}

}  // namespace
