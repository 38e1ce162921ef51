// The logic-gates scene as shipped, drawn by SDL's software renderer (the offscreen driver
// unless SDL_VIDEODRIVER says otherwise) against the reference image. Set
// HALFDAY_UPDATE_SCREENSHOTS=1 to rewrite it.
#include "debug/graphdemos/GraphDemosRegistration.h"

#include "flowchart/graph/GraphRegistration.h"

#include "engine/backends/sdl/SdlBackend.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/UIComponents.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/support/ScreenshotMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The folder named by HALFDAY_TEST_FIXTURES wins over the one compiled in, so the same binary can
// run against another copy of the fixtures. getenv gives null when the variable is unset, which
// picks the compiled-in path; a variable set to an empty text still counts as set and leaves a
// path relative to the working directory.
std::filesystem::path Reference() {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : HALFDAY_TEST_FIXTURES_DIR) / "screens" / "graph-logic-gates.png";
}

TEST(LogicGatesScreenshot, TheShippedSceneMatchesTheReferenceImage) {
  Engine::RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
  Engine::Runtime runtime(options);
  Engine::SdlBackend backend(runtime, UiTests::SoftwareWindow(1280, 720));
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  // All three registrations come before the load, so the component types are known by the time the
  // scene is read.
  Engine::RegisterUIComponents();
  Halfday::RegisterFlowchartGraphComponents();
  Halfday::RegisterGraphDemoComponents();
  ASSERT_TRUE(Engine::LoadSceneFromAssets("GraphLogicGates", Engine::LoadSceneMode::Single).IsValid());
  // The picture is read only after ten frames, so the comparison does not rest on the very first
  // one.
  for (int i = 0; i < 10; ++i) backend.Frame();
  auto pixels = backend.Renderer().ReadPixels();
  ASSERT_TRUE(pixels.has_value());
  TestSupport::MatchesReference(*pixels, Reference());
}

}  // namespace
