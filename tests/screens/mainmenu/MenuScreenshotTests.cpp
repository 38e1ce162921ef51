// The menu, the confirmation in Thai and the progress screen at a fixed report, drawn by SDL's
// software renderer (offscreen driver) from the shipped templates and compared with their
// reference images.
#include "content/videopacks/DownloadVideoHandle.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/localization/Localization.h"
#include "screens/frontend/UIProgressVideo.h"
#include "screens/frontend/UISelectResolutionConfirm.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/screens/popups/PooledTemplates.h"
#include "tests/support/ScreenshotMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Engine;
using namespace Halfday;

namespace {

// Each test takes screens from the pool, puts them in a fixed state and calls Match, which runs a
// few frames and compares the pixels read back with a stored picture. Reference finds that picture
// under the folder in the environment variable, or under the compiled-in one when it is unset;
// "main-menu" becomes screens/main-menu.png.
std::filesystem::path Reference(const std::string& name) {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : HALFDAY_TEST_FIXTURES_DIR) / "screens" / (name + ".png");
}

class MenuScreenshotTest : public ::testing::Test {
 protected:
  // The order of these members matters: the backend is built on the runtime and must go before it,
  // and the templates, made last in SetUp, go first.
  Runtime runtime{PopupTests::ShippedAssets()};
  SdlBackend backend{runtime, UiTests::SoftwareWindow(960, 540)};
  std::unique_ptr<PopupTests::PooledTemplates> templates;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(backend.Open(error)) << error;
    templates = std::make_unique<PopupTests::PooledTemplates>(runtime);
  }
  void Match(const std::string& name) {
    // Several frames run before the pixels are read, so changes that need more than one frame can
    // reach the picture.
    for (int i = 0; i < 5; ++i) backend.Frame();
    auto pixels = backend.Renderer().ReadPixels();
    ASSERT_TRUE(pixels.has_value());
    TestSupport::MatchesReference(*pixels, Reference(name));
  }
};

TEST_F(MenuScreenshotTest, TheMainMenu) {
  ASSERT_TRUE(ObjectPoolManager::Instance()->Get("MainMenu"));
  ASSERT_TRUE(ObjectPoolManager::Instance()->Get("MainMenu2"));
  Match("main-menu");
}

TEST_F(MenuScreenshotTest, TheConfirmationInThai) {
  // The locale is switched before the screen is taken, so it is already in force when the screen
  // is set up.
  ASSERT_TRUE(Localization::LocalizationSystem::Current().SetSelectedLocale(1));
  auto object = ObjectPoolManager::Instance()->Get("UISelectResolutionConfirm");
  ASSERT_TRUE(object);
  DownloadVideo::ResolutionGroup group;
  group.resolution = 1080;
  // Exactly 3 GiB, 3 times 1024 cubed.
  group.total_size = 3221225472;
  object->GetComponent<UISelectResolutionConfirm>()->SetInfo(group);
  Match("resolution-confirm-th");
}

TEST_F(MenuScreenshotTest, ProgressAtAFixedReport) {
  auto object = ObjectPoolManager::Instance()->Get("UIProgressVideo");
  ASSERT_TRUE(object);
  auto screen = object->GetComponent<UIProgressVideo>();
  // 3 shifted by 29 is 1.5 GiB and 3 shifted by 30 is 3 GiB, so the report stands at one half. The
  // ull suffix is needed because the second value does not fit a 32-bit int.
  screen->OndownloadProgress(3ull << 29, 3ull << 30);
  screen->OnUpdateSpeed("12.3 MB/s ");
  Match("progress-video");
}

}  // namespace
