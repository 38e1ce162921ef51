// The editor's scene at work, headless on the virtual clock with real FFmpeg: the project
// list and the import, the drag of a file onto the track, clips and their timing, the mirrored
// timeline, the time bar, the playhead, selection, the inspectors and the end-of-video chain.
#include "authoring/editor/ThumbnailCreator.h"
#include "authoring/editor/ToolEvents.h"
#include "engine/files/FileSystem.h"
#include "engine/timeline/TimelineFile.h"
#include "engine/timeline/TrackType.h"
#include "story/playback/VideoPlayableAsset.h"
#include "story/tracks/EventControlTrack.h"
#include "story/tracks/LocalizedControlTrack.h"
#include "tests/authoring/editor/EditorFixture.h"
#include "tests/support/LogCapture.h"

#include <fstream>

namespace {

using namespace EditorTests;

// Each test gets its own fixture with a fresh data folder and a scene that is not open yet. That
// gap lets a test write or remove project files first, since the list is filled from the folder
// during `scene.Open()`. After that, a test acts through pointer events, published tool events or
// direct calls, runs virtual frames until the workers are done, and reads the components back out
// of the scene. The helpers search the scene anew at each call, so they need an open scene and
// return what is active at that moment.
class Editor : public ::testing::Test {
 protected:
  Engine::Ref<UIProjectFiles> Files() { return scene.Find<UIProjectFiles>(); }
  Engine::Ref<VideoTrackController> Track() { return scene.Find<VideoTrackController>(); }
  std::vector<Engine::Ref<VideoFileUIContent>> FileItems() { return scene.FindAll<VideoFileUIContent>(); }
  std::vector<Engine::Ref<VideoClipUIContent>> Clips() { return scene.FindAll<VideoClipUIContent>(); }

  // A clip dropped on the track, once its timing is known (or its error shown).
  Engine::Ref<VideoClipUIContent> Drop(const std::filesystem::path& file) {
    // The count taken before the event shows that the item is made at once, with no frame in
    // between. The new clip is then read from the back of the list, so this relies on the scene
    // search giving the latest item last.
    const std::size_t before = Clips().size();
    ToolEvents::OnCreateVideoUIContent().OnNext({file.string(), file.filename().string(), nullptr});
    auto clips = Clips();
    EXPECT_EQ(clips.size(), before + 1);
    auto clip = clips.back();
    // Preparing the video takes frames, so the item exists before its data is filled. Failure ends
    // the wait too; without it a broken file would run through all 2000 frames and fail here.
    EXPECT_TRUE(PumpUntil(scene.Runtime(),
                          [&] { return clip->Failed() || clip->Data()->VideoFile.FilePath == file.string(); }));
    Settle(scene.Runtime());
    return clip;
  }
  // The width stands for the duration at 10 pixels a second: a clip of 12.5 seconds is 125 wide.
  static float Width(const Engine::Ref<VideoClipUIContent>& clip) {
    return clip->GetComponent<Engine::RectTransform>()->SizeDelta().x;
  }

  // Holds source videos that must not show up in the project list. It is declared before the scene
  // and so is destroyed after it, which keeps the files in place while the scene shuts down.
  VideoTests::TempFolder outside;
  EditorScene scene;
};

TEST_F(Editor, TheProjectListShowsTheFolderSortedAndTheScreensTakeTheirOrder) {
  // Both files must exist before `Open()`. The second one also covers a subfolder and an
  // upper-case extension.
  MakeFlatClip(scene.Project() / "b.mp4", "white", 1);
  MakeFlatClip(scene.Project() / "sub" / "A.MP4", "black", 1);
  ASSERT_TRUE(scene.Open());
  // The items appear before their pictures do; the sprites checked below are there only once the
  // thumbnail jobs have ended.
  ASSERT_TRUE(PumpUntil(scene.Runtime(), [&] { return !ThumbnailCreator::ThumbnailJobRunning(); }));
  auto items = FileItems();
  ASSERT_EQ(items.size(), 2u);
  // By file name alone A.MP4 would come first, with or without regard to case. The expected order
  // fits the path within the project, where "b.mp4" sorts before "sub/A.MP4".
  EXPECT_EQ(items[0]->Data().FileName, "b.mp4");
  EXPECT_EQ(items[1]->Data().FileName, "A.MP4");
  EXPECT_EQ(items[1]->_fileNameTxt->GetText(), "A.MP4");
  for (auto& item : items) {
    EXPECT_TRUE(item->Data().Sprite) << item->Data().FileName;
    EXPECT_EQ(item->Thumbnail->GetSprite(), item->Data().Sprite);
  }
  EXPECT_EQ(scene.Find<UIOverlay>()->Canvas()->SortingOrder(), UIOverlay::SortingOrder);
  EXPECT_EQ(scene.Find<UIMoviePlayer>()->Canvas()->SortingOrder(), UIMoviePlayer::SortingOrder);
  EXPECT_EQ(scene.Find<UIPlayableInspector>()->Canvas()->SortingOrder(), UIPlayableInspector::SortingOrder);
  EXPECT_EQ(scene.Find<TimeBarController>()->BarCount(), 2);
}

TEST_F(Editor, AMissingProjectFolderLeavesTheListEmptyWithTheErrorLogged) {
  TestSupport::LogCapture log;
  // The fixture has already created this folder, so it has to go before the scene opens. Opening
  // must still succeed.
  std::filesystem::remove_all(scene.Project());
  ASSERT_TRUE(scene.Open());
  EXPECT_TRUE(FileItems().empty());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "EditorProject"));
}

TEST_F(Editor, ImportsArriveInDialogOrderEachAfterItsCopyAndRefusedOnesAddNothing) {
  TestSupport::LogCapture log;
  FakeDialog dialog;
  const auto first = MakeFlatClip(outside / "first.mp4", "white", 1);
  const auto second = MakeFlatClip(outside / "in" / "second.mp4", "black", 1);
  // The answer mixes good and bad entries, with second.mp4 ahead of first.mp4 so that dialog order
  // differs from alphabetical order. The path ending in ".." has no file name to copy to, and the
  // missing file must not stop the entry after it.
  dialog.Answer = {second.string(), (outside / "missing.mp4").string(), (outside.Path() / "..").string(),
                   first.string()};
  ASSERT_TRUE(scene.Open());
  std::vector<std::pair<std::string, std::int64_t>> seen;  // each item and its file's size when it appeared
  Files()->ImportVideoFile();
  // The condition runs before each frame and notes the size of a file when its item is first seen.
  // An item shown before its copy had finished would be recorded with a smaller size than the
  // source. The items are gathered before the import is asked whether it is over, so the last one
  // is not lost.
  ASSERT_TRUE(PumpUntil(scene.Runtime(), [&] {
    for (auto& item : FileItems())
      if (std::none_of(seen.begin(), seen.end(), [&](auto& s) { return s.first == item->Data().FileName; }))
        seen.emplace_back(item->Data().FileName, Engine::Files::SizeOf(item->Data().FilePath));
    return !Files()->Importing();
  }));
  ASSERT_EQ(dialog.Asked.size(), 1u);
  EXPECT_EQ(dialog.Asked[0].Title, "Select video file");
  EXPECT_TRUE(dialog.Asked[0].Multiple);
  ASSERT_EQ(dialog.Asked[0].Filters.size(), 2u);
  EXPECT_EQ(dialog.Asked[0].Filters[1].Extensions, std::vector<std::string>{"wmv"});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("second.mp4"), Engine::Files::SizeOf(second)));
  EXPECT_EQ(seen[1], std::make_pair(std::string("first.mp4"), Engine::Files::SizeOf(first)));
  EXPECT_EQ(FileItems()[0]->Data().FilePath, (scene.Project() / "second.mp4").string());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "missing.mp4"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "names no file"));
  // A refused import must not leave an empty or partial file in the project folder.
  EXPECT_FALSE(Engine::Files::Exists(scene.Project() / "missing.mp4"));
}

TEST_F(Editor, AGhostDroppedOnTheTrackMakesAClipAndElsewhereNothingAndIsGoneEitherWay) {
  MakeFlatClip(scene.Project() / "clip.mp4", "white", 2);
  ASSERT_TRUE(scene.Open());
  ASSERT_TRUE(PumpUntil(scene.Runtime(), [&] { return !ThumbnailCreator::ThumbnailJobRunning(); }));
  auto item = FileItems().at(0);
  const auto from = EditorScene::Centre(item->Owner());
  // The drop target is the parent of the track's content, not the content itself.
  const auto track = EditorScene::Centre(*scene.Find<MovieTrackController>()->_content->Owner().Parent());
  const auto project = EditorScene::Centre(Files()->Panel->Owner());
  // The miss comes first, so the expected clip count goes 0, then 1, and a clip made by the wrong
  // drop shows up in its own round.
  const std::vector<std::pair<const char*, Engine::Vector2>> drops{{"off the track", project}, {"on the track", track}};
  std::size_t expected = 0;
  for (const auto& [where, to] : drops) {
    SCOPED_TRACE(where);
    // Exact comparison of floats is fine here, because the point in the list is a copy of `track`.
    const bool onTrack = to.x == track.x && to.y == track.y;
    // The first short move starts the drag away from the press point, and the halfway point gives
    // the ghost a frame between the two ends.
    scene.Drag({from, {from.x + 30, from.y - 30}, {(from.x + to.x) / 2, (from.y + to.y) / 2}, to});
    expected += onTrack ? 1 : 0;
    EXPECT_EQ(Clips().size(), expected);
    EXPECT_TRUE(scene.FindAll<UIVideoFileDrag>().empty());
  }
  // The item is on the track right after the drop, but its data joins this list only later, when
  // the clip has been prepared.
  ASSERT_TRUE(PumpUntil(scene.Runtime(), [&] { return Track()->VideoClipUIContentDataList.size() == 1; }));
  EXPECT_EQ(Clips()[0]->Data()->VideoFile.Sprite, item->Data().Sprite);
}

TEST_F(Editor, ClipTimingFollowsTheItemAndTheTimelineMirrorsIt) {
  const auto file = MakeFlatClip(outside / "twelve.mp4", "white", 12.5);
  ASSERT_TRUE(scene.Open());
  auto first = Drop(file);
  auto second = Drop(file);
  auto a = first->Data(), b = second->Data();
  auto timeline = [&](const ClipDataRef& d) { return Track()->MappedClip(d); };
  struct Case {
    const char* what;
    float widen;  // pixels added to the first clip
    double aDuration, aStop, bStart, bStop;
  };
  // The changes add up on the same clip, at 10 pixels a second: 125 + 50 = 175 pixels gives 17.5
  // s, and 175 + 158 = 333 gives 33.3 s. The second clip keeps its 12.5 s and starts where the
  // first stops, so it then ends at 33.3 + 12.5 = 45.8.
  const std::vector<Case> cases{
      {"dropped at x = 0", 0, 12.5, 12.5, 12.5, 25},
      {"widened by 50 pixels", 50, 17.5, 17.5, 17.5, 30},
      {"widened to 333 pixels", 158, 33.3, 33.3, 33.3, 45.8},
      {"shrunk past nothing: the width stops at 0", -10000, 0, 0, 0, 12.5},
  };
  EXPECT_EQ(Width(first), 125);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    first->OnResize({c.widen, 0});
    Settle(scene.Runtime());
    EXPECT_DOUBLE_EQ(a->Timing.StartTime, 0);
    // This comparison allows only a few units in the last place of a double. A duration worked out
    // as a float and widened afterwards would miss 33.3.
    EXPECT_DOUBLE_EQ(a->Timing.Duration, c.aDuration);
    EXPECT_DOUBLE_EQ(a->Timing.StopTime, c.aStop);
    EXPECT_DOUBLE_EQ(b->Timing.StartTime, c.bStart);
    EXPECT_DOUBLE_EQ(b->Timing.StopTime, c.bStop);
    ASSERT_TRUE(timeline(a) && timeline(b));
    EXPECT_DOUBLE_EQ(timeline(a)->Start, 0);
    EXPECT_DOUBLE_EQ(timeline(a)->Duration, c.aDuration);
    EXPECT_DOUBLE_EQ(timeline(b)->Start, c.bStart);
    EXPECT_DOUBLE_EQ(timeline(b)->Duration, 12.5);
  }
  EXPECT_EQ(Width(first), 0);
  // Resizing changes the timing but not the frame count of the file: 12.5 s at 30 frames a second
  // is still 375, even with the width at 0.
  EXPECT_EQ(a->Timing.FrameCount, 375u);
  const auto* video = Track()->Timeline()->FindTrack(VideoTrackController::VideoTrackName);
  ASSERT_TRUE(video);
  auto asset = std::dynamic_pointer_cast<Halfday::VideoPlayableAsset>(video->Clips[0].Asset);
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->videoMode, Halfday::VideoMode::URL);
  EXPECT_EQ(asset->url, file.string());
  EXPECT_EQ(asset->TargetTexture, "Textures/VideoRenderTexture");
  EXPECT_EQ(scene.Find<MoviePlayerController>()->VideoClipUIContentDataList, (std::vector<ClipDataRef>{a, b}));
}

TEST_F(Editor, AClipWhoseFileCannotBePreparedShowsTheErrorAndIsNeverMirrored) {
  TestSupport::LogCapture log;
  std::ofstream(outside / "broken.mp4") << "no video here";
  ASSERT_TRUE(scene.Open());
  auto clip = Drop(outside / "broken.mp4");
  ASSERT_TRUE(clip->Failed());
  EXPECT_NE(clip->_detailTxt->GetText().find("not prepared"), std::string::npos) << clip->_detailTxt->GetText();
  EXPECT_TRUE(Track()->VideoClipUIContentDataList.empty());
  // The video track itself is there without any clip, so the lookup can be followed directly.
  EXPECT_TRUE(Track()->Timeline()->FindTrack(VideoTrackController::VideoTrackName)->Clips.empty());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, (outside / "broken.mp4").string()));
}

TEST_F(Editor, OneClipIsSelectedAtATimeTurningOffIsSilentAndTheInspectorShowsTheSelection) {
  const auto file = MakeFlatClip(outside / "twelve.mp4", "white", 12.5);
  ASSERT_TRUE(scene.Open());
  auto first = Drop(file);
  auto second = Drop(file);
  // The drop had given this clip start 0 and stop 12.5. Values that differ from those show that
  // the inspector reads the clip's data.
  first->Data()->Timing = {375, 30, 12.5, 10, 22.5};  // as the inspector case has it
  std::vector<ClipDataRef> selected;
  // The handler writes to a local vector, so the subscription is disposed before the test ends;
  // the scene outlives both.
  auto subscription =
      ToolEvents::OnSelectVideoClipUIContent().Subscribe([&](const ClipDataRef& d) { selected.push_back(d); });
  auto inspector = scene.Find<UIPlayableInspector>()->_moviePlayerPlayableObject;
  EXPECT_FALSE(inspector->ActiveSelf());
  auto click = [&](const Engine::Ref<VideoClipUIContent>& clip) {
    const auto at = EditorScene::Centre(clip->Owner());
    scene.Events().PointerDown(-1, at);
    scene.Events().PointerUp(-1, at);
    Settle(scene.Runtime(), 1);
  };
  auto timing = [&] {
    auto t = inspector->GetComponent<UIClipTiming>();
    return std::vector<std::string>{t->_inputStartTxt->GetText(), t->_inputEndTxt->GetText(),
                                    t->_inputDurationTxt->GetText()};
  };
  click(first);
  EXPECT_TRUE(inspector->ActiveSelf());
  EXPECT_EQ(timing(), (std::vector<std::string>{"10", "22.5", "12.5"}));
  // Selecting the second clip switches the first one off. That must publish nothing, or `selected`
  // would hold more than two entries at the end.
  click(second);
  EXPECT_FALSE(first->_toggle->IsOn());
  EXPECT_TRUE(second->_toggle->IsOn());
  EXPECT_EQ(timing(), (std::vector<std::string>{"12.5", "25", "12.5"}));
  click(second);  // off again: nothing is published
  EXPECT_FALSE(second->_toggle->IsOn());
  EXPECT_EQ(selected, (std::vector<ClipDataRef>{first->Data(), second->Data()}));
  subscription.Dispose();
}

TEST_F(Editor, TheTimeBarHasASegmentPerMinuteOfTrackAndAtLeastTwo) {
  ASSERT_TRUE(scene.Open());
  auto bar = scene.Find<TimeBarController>();
  // A segment is 600 pixels, one minute at 10 pixels a second, and a new one begins exactly on the
  // boundary: 1199.9 gives 2, 1200 gives 3, 3000 gives 6. Below 600 the minimum of two applies.
  // The last width shrinks the bar again.
  const std::vector<std::pair<float, int>> widths{{0, 2},    {599, 2},  {600, 2}, {1199.9f, 2},
                                                  {1200, 3}, {3000, 6}, {700, 2}};
  std::vector<Engine::Ref<TimebarUIContent>> kept;
  for (const auto& [width, count] : widths) {
    SCOPED_TRACE(width);
    // Copies the six segments left by width 3000 before the bar shrinks, so the checks after the
    // loop can tell reused segments from destroyed ones.
    if (width == 700) kept = bar->Bars();
    bar->UpdateTimeBar(width);
    Settle(scene.Runtime(), 1);
    EXPECT_EQ(bar->BarCount(), count);
    EXPECT_EQ(bar->Bars().size(), static_cast<std::size_t>(count));
    // Counting in the scene as well catches removed segments that left the list but stayed on
    // screen.
    EXPECT_EQ(static_cast<int>(scene.FindAll<TimebarUIContent>().size()), count);
    if (width == 3000) {
      std::vector<std::string> labels;
      for (auto& text : bar->Bars()[2]->_secoundTexts) labels.push_back(text->GetText());
      // The third segment is minute 2. The digit after the dot counts its six labels from 0 to 5;
      // it is not a tenth of a minute.
      EXPECT_EQ(labels, (std::vector<std::string>{"2.0", "2.1", "2.2", "2.3", "2.4", "2.5"}));
    }
  }
  EXPECT_EQ(bar->Bars()[0], kept[0]);
  EXPECT_EQ(bar->Bars()[1], kept[1]);
  EXPECT_FALSE(Alive(kept[5]));
  EXPECT_EQ(TimeBarController::BarCountFor(-5, 2), 2);
}

TEST_F(Editor, ThePlayheadAndTheTimeBarFollowTheDirectorAndTheTrack) {
  ASSERT_TRUE(scene.Open());
  auto player = scene.Find<UIMoviePlayer>();
  auto director = Track()->Director();
  ASSERT_TRUE(director);
  // The playhead stands at time times 10, so 39.95 s is at 399.5. The times also jump back to 0,
  // which a playhead that only moves forward would fail.
  const std::vector<std::pair<double, float>> times{{12.5, 125}, {0, 0}, {33.3, 333}, {39.95, 399.5f}};
  for (const auto& [time, x] : times) {
    SCOPED_TRACE(time);
    director->SetTime(time);
    Settle(scene.Runtime(), 1);
    EXPECT_FLOAT_EQ(player->_arrowTimer->AnchoredPosition().x, x);
  }
  auto bar = scene.Find<TimeBarController>();
  // Only x is scrolled and y is kept. The time bar takes over the same x on the next frame.
  bar->_contentScrollerTrasnform->SetAnchoredPosition({-240, bar->_contentScrollerTrasnform->AnchoredPosition().y});
  Settle(scene.Runtime(), 1);
  EXPECT_EQ(bar->_timerBarScrollerTransform->AnchoredPosition().x, -240);
}

TEST_F(Editor, EachEndOfVideoPlaysTheNextClipOfTheListUntilThereIsNone) {
  const auto one = MakeFlatClip(outside / "one.mp4", "white", 1);
  const auto two = MakeFlatClip(outside / "two.mp4", "black", 1);
  ASSERT_TRUE(scene.Open());
  // Each drop waits until its clip is prepared, so both are in the list, in this order, before
  // anything plays.
  Drop(one);
  Drop(two);
  auto player = scene.Find<UIMoviePlayer>();
  auto hidden = player->Player();
  ASSERT_TRUE(hidden);
  // The hidden player is the very one the thumbnails use, not a second player.
  EXPECT_EQ(hidden, ThumbnailCreator::VideoPlayer());
  // The first file played to its end on the hidden player starts the second.
  hidden->SetSource(Engine::VideoSource::Url);
  hidden->SetUrl(one.string());
  hidden->Play();
  // The clip lasts one second, or 60 virtual frames; 600 leaves ample room and still ends the test
  // soon if the chain never moves on.
  ASSERT_TRUE(PumpUntil(scene.Runtime(), [&] { return player->clipIndex == 1; }, 600));
  EXPECT_EQ(hidden->Url(), two.string());
  EXPECT_TRUE(hidden->IsPlaying());
  // A marker in place of the real address: if the end of the last clip loaded any file, even
  // two.mp4 again, the marker would be gone.
  hidden->SetUrl("untouched");
  player->EndReached();
  // The index still moves from 1 to 2, one past the last of the two clips, while nothing new is
  // loaded.
  EXPECT_EQ(player->clipIndex, 2);
  EXPECT_EQ(hidden->Url(), "untouched");
}

TEST_F(Editor, TheRunTimeTimelineHoldsTheTestTracksUnbound) {
  ASSERT_TRUE(scene.Open());
  const auto& timeline = *Track()->Timeline();
  ASSERT_EQ(timeline.Tracks().size(), 4u);
  EXPECT_EQ(timeline.Tracks()[0].Kind, "Video");
  const auto* events = timeline.FindTrack(TimelineSystem::EventTrackName);
  ASSERT_TRUE(events && events->Clips.size() == 1);
  EXPECT_EQ(events->Clips[0].Start, 10);
  EXPECT_EQ(events->Clips[0].Duration, 30);
  auto event = std::dynamic_pointer_cast<Halfday::EventControlAsset>(events->Clips[0].Asset);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->Data.EventName, "TestGameEventData");
  // The inventory part of the event is filled in, while its relationship part is left switched
  // off.
  EXPECT_EQ(event->Data.PlayerInventory, (Halfday::PlayerInventoryData{true, -50, 500}));
  EXPECT_FALSE(event->Data.RelationshipData.Invoke);
  const auto* localized = timeline.FindTrack(TimelineSystem::LocalizeTrackName);
  ASSERT_TRUE(localized && localized->Clips.size() == 1);
  EXPECT_EQ(std::dynamic_pointer_cast<Halfday::LocalizedControlAsset>(localized->Clips[0].Asset)->Key,
            "Localize Track");
  ASSERT_TRUE(timeline.FindTrack(TimelineSystem::DialogTrackName));
  // The director has an entry to ask for by track name, but no track may have an object bound to
  // it.
  for (const auto& track : timeline.Tracks())
    EXPECT_FALSE(Track()->Director()->Binding(track.Name).Object()) << track.Name;
}

}  // namespace
