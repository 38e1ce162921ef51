// The shipped confirmation dialog as a caller fills it, rendered by SDL's software renderer
// (offscreen driver) and compared with its reference image.
#include "engine/backends/sdl/SdlBackend.h"
#include "screens/popups/Popup.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/screens/popups/PooledTemplates.h"
#include "tests/support/ScreenshotMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Engine;
using namespace Halfday;

namespace {

// Fills the pooled confirmation dialog with a message and two buttons, draws it in a 480 by 320
// software window and passes the pixels to the image comparison. The reference folder comes from
// HALFDAY_TEST_FIXTURES if that is set, otherwise from the directory compiled in.
std::filesystem::path Reference() {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : HALFDAY_TEST_FIXTURES_DIR) / "popups" / "warning-popup.png";
}

TEST(PopupScreenshotTest, TheConfirmationDialogMatchesTheReferenceImage) {
  Runtime runtime{PopupTests::ShippedAssets()};
  SdlBackend backend(runtime, UiTests::SoftwareWindow(480, 320));
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  PopupTests::PooledTemplates templates{runtime};
  auto object = ObjectPoolManager::Instance()->Get("UIWarningPopupBase");
  ASSERT_TRUE(object);
  auto popup = object->GetComponent<Popup>();
  popup->SetMessage("Start a new game? The progress of this slot is lost.");
  popup->CreateButton("Confirm");
  popup->CreateButton("Cancel");
  // The pixels are read only after several frames, so that the dialog has woken, been laid out and
  // been drawn; before the first frame there would be nothing to compare.
  for (int i = 0; i < 5; ++i) backend.Frame();
  auto pixels = backend.Renderer().ReadPixels();
  ASSERT_TRUE(pixels.has_value());
  TestSupport::MatchesReference(*pixels, Reference());
}

}  // namespace
