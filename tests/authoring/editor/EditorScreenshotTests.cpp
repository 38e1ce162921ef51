// The editor at rest after an edit, drawn by SDL's software renderer (the offscreen driver
// unless SDL_VIDEODRIVER says otherwise), against tests/fixtures/authoring/editor.png. Set
// HALFDAY_UPDATE_SCREENSHOTS=1 to rewrite the reference.
#include "authoring/editor/ThumbnailCreator.h"
#include "authoring/editor/ToolEvents.h"
#include "tests/authoring/editor/EditorFixture.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/support/ScreenshotMatch.h"

namespace {

using namespace EditorTests;

// Generates a grey and a white clip in the project folder, lets the editor list them, puts both on
// the track through the tool events, selects one clip and compares the drawn frame with the stored
// picture. Each stage pumps the runtime until its result is there, because thumbnails and timings
// arrive in later frames. The folder of the reference comes from an environment variable, or else
// is relative to the working directory.
std::filesystem::path Reference() {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : "tests/fixtures") / "authoring" / "editor.png";
}

TEST(EditorScreenshot, TwoClipsOnTheTrackOneSelectedMatchTheReference) {
  EditorRuntime run;
  Engine::SdlBackend backend(run.Runtime(), UiTests::SoftwareWindow(1280, 720));
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  {
    // The inner scope ends the editor before the backend whose camera it was given.
    Tools::EditorRun editor(&backend.Camera());
    const auto project = run.Data() / "EditorProject";
    MakeFlatClip(project / "grey.mp4", "0x808080", 12.5);
    MakeFlatClip(project / "white.mp4", "white", 5);
    ASSERT_TRUE(editor.Open());
    auto& runtime = run.Runtime();
    ASSERT_TRUE(PumpUntil(runtime, [&] {
      return !ThumbnailCreator::ThumbnailJobRunning() && runtime.Scenes().CountAll<VideoFileUIContent>() == 2;
    }));
    // One drop at a time: only the newest timing request is answered.
    auto track = runtime.Scenes().FindFirst<VideoTrackController>();
    std::size_t dropped = 0;
    // The file data is copied out first, so the drops below do not add clips while the scene is
    // being walked.
    std::vector<VideoFileContentData> files;
    runtime.Scenes().ForEachActiveObject([&](Engine::GameObject& o) {
      if (auto item = o.GetComponent<VideoFileUIContent>()) files.push_back(item->Data());
      return true;
    });
    for (const auto& file : files) {
      ToolEvents::OnCreateVideoUIContent().OnNext(file);
      ++dropped;
      // The count was raised just before, so the first pass waits for one clip and the second for
      // two.
      ASSERT_TRUE(PumpUntil(runtime, [&] { return track->VideoClipUIContentDataList.size() == dropped; }));
    }
    auto clip = runtime.Scenes().FindFirst<VideoClipUIContent>();
    clip->_toggle->SetIsOn(true);
    // A fixed time puts the play position in the same place on each run, which a pixel comparison
    // needs.
    track->Director()->SetTime(7.5);
    Settle(runtime, 4);
    backend.Frame();
    backend.Frame();
    auto pixels = backend.Renderer().ReadPixels();
    ASSERT_TRUE(pixels.has_value());
    TestSupport::MatchesReference(*pixels, Reference());
    run.Runtime().Shutdown();
  }
}

}  // namespace
