// A whole edit in the editor's scene with the pointer: import, drag two files onto the track,
// widen one by its handle, select it and play to 12.5 s; then the run-time timeline saved and
// read back equal, a damaged copy refused, and a save that cannot be written keeping the old file.
#include "authoring/editor/ThumbnailCreator.h"
#include "engine/files/FileSystem.h"
#include "engine/timeline/TimelineFile.h"
#include "engine/timeline/TrackType.h"
#include "tests/authoring/editor/EditorFixture.h"
#include "tests/support/LogCapture.h"

#include <unistd.h>

#include <fstream>

namespace {

using namespace EditorTests;

std::string Read(const std::filesystem::path& file) {
  std::string bytes;
  Engine::Files::ReadBytes(file, bytes);
  return bytes;
}

TEST(ScriptedEdit, ImportDragWidenSelectAndPlayThenTheTimelineSavesAndReadsBackEqual) {
  VideoTests::TempFolder outside;
  EditorScene scene;
  FakeDialog dialog;
  const auto twelve = MakeFlatClip(outside / "twelve.mp4", "white", 12.5);
  const auto five = MakeFlatClip(outside / "five.mp4", "0x808080", 5);
  dialog.Answer = {twelve.string(), five.string()};
  ASSERT_TRUE(scene.Open());

  auto files = scene.Find<UIProjectFiles>();
  files->ImportVideoFile();
  ASSERT_TRUE(PumpUntil(scene.Runtime(), [&] {
    return !files->Importing() && !ThumbnailCreator::ThumbnailJobRunning() &&
           scene.FindAll<VideoFileUIContent>().size() == 2;
  }));
  auto items = scene.FindAll<VideoFileUIContent>();
  auto track = scene.Find<MovieTrackController>()->_content->Owner().Parent();
  const auto drop = EditorScene::Centre(*track);
  for (auto& item : items) {
    const auto from = EditorScene::Centre(item->Owner());
    scene.Drag({from, {from.x + 40, from.y - 40}, drop});
  }
  auto controller = scene.Find<VideoTrackController>();
  ASSERT_TRUE(PumpUntil(scene.Runtime(), [&] { return controller->VideoClipUIContentDataList.size() == 2; }));
  Settle(scene.Runtime());
  auto clips = scene.FindAll<VideoClipUIContent>();
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0]->Data()->VideoFile.FileName, "twelve.mp4");

  // The first clip's handle dragged 50 pixels to the right.
  const auto handle = EditorScene::Centre(clips[0]->_dragableUIContent->Owner());
  scene.Drag({handle, {handle.x + 20, handle.y}, {handle.x + 50, handle.y}});
  Settle(scene.Runtime());
  EXPECT_DOUBLE_EQ(clips[0]->Data()->Timing.Duration, 17.5);
  EXPECT_DOUBLE_EQ(clips[1]->Data()->Timing.StartTime, 17.5);
  EXPECT_DOUBLE_EQ(clips[1]->Data()->Timing.StopTime, 22.5);

  const auto centre = EditorScene::Centre(clips[0]->Owner());
  scene.Events().PointerDown(-1, centre);
  scene.Events().PointerUp(-1, centre);
  Settle(scene.Runtime());
  EXPECT_TRUE(clips[0]->_toggle->IsOn());
  auto inspector = scene.Find<UIMoviePlayableInspector>();
  ASSERT_TRUE(inspector);
  EXPECT_EQ(inspector->_uiClipTiming->_inputDurationTxt->GetText(), "17.5");

  auto player = scene.Find<UIMoviePlayer>();
  player->Play();
  auto director = controller->Director();
  ASSERT_TRUE(PumpUntil(
      scene.Runtime(), [&] { return director->Time() >= 12.5; }, 2000));
  player->Pause();
  Settle(scene.Runtime(), 1);
  EXPECT_NEAR(player->_arrowTimer->AnchoredPosition().x, 10 * director->Time(), 1e-3);
  EXPECT_NEAR(director->Time(), 12.5, 1.0 / 60);

  // The mirrored timeline is complete: written and read back, it is the same timeline.
  VideoTests::TempFolder saved;
  const auto file = saved / "VideoTimelineEditor.json";
  std::string error;
  ASSERT_TRUE(Engine::SaveTimelineFile(*controller->Timeline(), file, &error)) << error;
  auto back = Engine::LoadTimelineFile(file, &error, &Engine::TrackTypeRegistry::Global());
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(Engine::TimelineToJson(*back), Engine::TimelineToJson(*controller->Timeline()));
  const auto* video = back->FindTrack(VideoTrackController::VideoTrackName);
  ASSERT_TRUE(video && video->Clips.size() == 2);
  EXPECT_DOUBLE_EQ(video->Clips[1].Start, 17.5);
  EXPECT_DOUBLE_EQ(video->Clips[0].Duration, 17.5);

  // A damaged copy is refused with the file and the element named; the good file stays.
  auto text = Read(file);
  const auto damagedFile = saved / "Damaged" / "VideoTimelineEditor.json";
  std::filesystem::create_directories(damagedFile.parent_path());
  const std::string good = "\"duration\": 17.5";
  const auto at = text.find(good);
  ASSERT_NE(at, std::string::npos) << text;
  std::string damaged = text;
  damaged.replace(at, good.size(), "\"duration\": \"long\"");
  std::ofstream(damagedFile) << damaged;
  EXPECT_FALSE(Engine::LoadTimelineFile(damagedFile, &error, &Engine::TrackTypeRegistry::Global()));
  EXPECT_NE(error.find(damagedFile.string()), std::string::npos) << error;
  EXPECT_NE(error.find("tracks[0].clips[0].duration"), std::string::npos) << error;
  EXPECT_EQ(Read(file), text);

  // A save that cannot be written keeps the old file.
  if (geteuid() == 0) {
    std::cout
        << "[ note ] running as root, where a read-only folder still takes writes: the read-only save is not tried\n";
  } else {
    std::filesystem::permissions(saved.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    controller->Timeline()->EditTrack(0).Clips[0].Duration = 99;
    TestSupport::LogCapture log;
    EXPECT_FALSE(Engine::SaveTimelineFile(*controller->Timeline(), file, &error));
    std::filesystem::permissions(saved.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(Read(file), text);
  }
}

}  // namespace
