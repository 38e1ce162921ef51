// Both backends through the one Backend interface: opened, run for a number of frames or
// until quit, the UI drawing through the renderer each one owns. The window runs under SDL's
// offscreen driver unless SDL_VIDEODRIVER says otherwise (dummy in sanitizer runs).
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "tests/support/LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace Engine;

namespace {

// One parameter of the suite. It holds a factory and not a finished backend, because a backend is
// built on a runtime and each test has its own.
struct BackendKind {
  const char* name;
  std::function<std::unique_ptr<Backend>(Runtime&)> make;
};

const BackendKind kBackends[] = {
    {"Headless", [](Runtime& runtime) { return std::make_unique<HeadlessBackend>(runtime); }},
    {"Sdl",
     [](Runtime& runtime) {
       // A small software-drawn window, kept hidden so that a run on a desktop shows nothing.
       SdlWindowOptions options = UiTests::SoftwareWindow(320, 200);
       options.Hidden = true;
       return std::make_unique<SdlBackend>(runtime, options);
     }},
};

// Each test runs once per entry of kBackends. The runtime is declared before the backend on
// purpose: the factory needs a constructed runtime, and members are destroyed in reverse order, so
// the backend goes first.
class BackendTest : public ::testing::TestWithParam<BackendKind> {
 protected:
  Runtime runtime;
  std::unique_ptr<Backend> backend = GetParam().make(runtime);

  // A failed ASSERT returns from this function only, so tests call it inside
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void Open() {
    std::string error;
    ASSERT_TRUE(backend->Open(error)) << error;
    ASSERT_TRUE(backend->IsOpen());
  }
};

void BuildImage() {
  auto canvas = GameObject::Create("Canvas");
  RectTransform::Ensure(*canvas);
  canvas->AddComponent<Canvas>();
  auto image = GameObject::Create("Image", canvas);
  RectTransform::Ensure(*image)->SetSizeDelta({40, 40});
  image->AddComponent<Image>()->SetColor({1, 0, 0, 1});
}

TEST_P(BackendTest, RunsTheFramesAskedForAndDrawsTheUI) {
  ASSERT_NO_FATAL_FAILURE(Open());
  BuildImage();
  EXPECT_EQ(backend->Run(3), 3);
  EXPECT_EQ(runtime.Time().FrameCount, 3);
  ASSERT_NE(UISystem::Current(), nullptr);
  EXPECT_FALSE(UISystem::Current()->LastDrawList().Vertices().empty());
  EXPECT_EQ(backend->Run(2), 2);  // a second run goes on from there
  EXPECT_EQ(runtime.Time().FrameCount, 5);

  backend.reset();  // its UI system goes with it
  EXPECT_EQ(UISystem::Current(), nullptr);
}

TEST_P(BackendTest, QuitEndsTheRun) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Quit is called from inside a frame once the count reaches 2. Run(0) has no frame limit, so
  // without this hook the test would not end. The request stays set afterwards, which is why the
  // second Run(0) returns 0.
  runtime.AddHook(FrameHook::Early, [this] {
    if (runtime.Time().FrameCount == 2) runtime.Quit();
  });
  EXPECT_EQ(backend->Run(0), 2);
  EXPECT_EQ(backend->Run(0), 0);
  EXPECT_EQ(runtime.Time().FrameCount, 2);
}

TEST_P(BackendTest, RunningBeforeOpeningRunsNothing) {
  TestSupport::LogCapture log;
  EXPECT_FALSE(backend->IsOpen());
  // Running too early is refused with a logged error and a count of 0; the runtime does not tick.
  EXPECT_EQ(backend->Run(5), 0);
  EXPECT_EQ(runtime.Time().FrameCount, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "opened"));
}

// The generated name becomes the end of the test's name, such as QuitEndsTheRun/Sdl. GoogleTest
// wants these unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, BackendTest, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<BackendKind>& param) { return std::string(param.param.name); });

// The story's clips draw on the backend's camera: a far-plane picture shows behind the UI in the
// window's pixels, and the UI stays in front of it.
TEST(SdlBackendTest, AClipPictureOnTheCameraShowsBehindTheUI) {
  Runtime runtime;
  SdlWindowOptions options = UiTests::SoftwareWindow(320, 200);
  options.Hidden = true;
  SdlBackend window(runtime, options);
  std::string error;
  ASSERT_TRUE(window.Open(error)) << error;
  ASSERT_EQ(window.UI().GetRenderer(), &window.Camera());
  PixelImage green(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Sets green and alpha of an RGBA pixel. Red is left as the image was created, and the
      // corner check below expects it to be 0.
      std::uint8_t* p = green.At(x, y);
      p[1] = p[3] = 255;
    }
  VideoCameraLayer picture;
  picture.Texture = window.Camera().CreateTexture(green, TextureFilter::Nearest);
  picture.VideoWidth = picture.VideoHeight = 4;
  // Stretch makes the 4 x 4 picture fill the whole 320 x 200 window, so it also reaches the corner
  // pixel (5, 5).
  picture.AspectRatio = VideoAspectRatio::Stretch;
  window.Camera().AddLayer(picture);
  BuildImage();
  ASSERT_EQ(window.Run(1), 1);
  auto pixels = window.Camera().ReadPixels();
  window.Camera().RemoveLayer(picture);
  ASSERT_TRUE(pixels);
  const std::uint8_t* corner = pixels->At(5, 5);
  EXPECT_EQ(corner[0], 0);
  EXPECT_EQ(corner[1], 255);
  // The centre of the window, where the 40 x 40 red image lies over the green picture. Red 255
  // with green 0 means that the UI covers the picture and does not blend with it.
  const std::uint8_t* middle = pixels->At(160, 100);
  EXPECT_EQ(middle[0], 255);
  EXPECT_EQ(middle[1], 0);
}

TEST(SdlBackendTest, ClosingTheWindowQuits) {
  Runtime runtime;
  // Entry 1 of the table is the SDL backend, so this test depends on the table's order.
  std::unique_ptr<Backend> backend = kBackends[1].make(runtime);
  std::string error;
  ASSERT_TRUE(backend->Open(error)) << error;
  SDL_Event close{};
  close.type = SDL_QUIT;
  // SDL_PushEvent returns 1 when the event was queued. It is queued before the run, so the first
  // frame picks it up and Run(10) ends after 1 frame.
  ASSERT_EQ(SDL_PushEvent(&close), 1) << SDL_GetError();
  EXPECT_EQ(backend->Run(10), 1);
  EXPECT_TRUE(runtime.QuitRequested());
}

}  // namespace
