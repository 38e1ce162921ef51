// The story flowchart's replay: a selected scene's timeline from the registry goes to the replay
// director with the overlay shown; in streamer mode every video clip points at the player's file
// and gets its own url and clip reference back when the player is enabled or disabled; hidden,
// the player ignores selections.
#include "app/GameStartup.h"
#include "authoring/common/TimelineTools.h"
#include "core/events/GamePlayEvents.h"
#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UISystem.h"
#include "flowchart/nodes/GameTimelineVideoPlayer.h"
#include "screens/videoplayer/UIVideoPlayer.h"
#include "screens/videoplayer/UIVideoPlayerController.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/StreamerModeManager.h"
#include "story/playback/VideoPlayableAsset.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/story/state/StoryFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Halfday;
using Engine::LogLevel;

namespace {

// Two clips of one video track, each with its own file, one with a clip reference; late in the
// timeline, so starting the replay opens no player.
constexpr const char* kTwoClips = R"({"name": "Teyra_Event1_S1", "tracks": [{"name": "Video Track", "kind": "Video",
  "clips": [{"start": 50, "duration": 3, "asset": {"videoMode": 1, "url": "Videos/first.mp4", "videoClip": "FirstClip"}},
            {"start": 53, "duration": 3, "asset": {"videoMode": 1, "url": "Videos/second.mp4"}}]}]})";

// The two values a streamer swap changes on a clip, held as plain text so that whole timelines
// compare with one EXPECT_EQ.
struct ClipState {
  std::string Url;
  std::string VideoClip;
  friend bool operator==(const ClipState&, const ClipState&) = default;
};
// Lets gtest print readable failures, for example "Videos/first.mp4 [FirstClip]", or
// "Videos/second.mp4 []" for a clip without a reference.
std::ostream& operator<<(std::ostream& out, const ClipState& c) { return out << c.Url << " [" << c.VideoClip << "]"; }

// Reads the values in track order, then clip order, so the result can be compared by position.
// Assets of another kind fail the cast and are skipped.
std::vector<ClipState> Clips(const Engine::TimelineAsset& asset) {
  std::vector<ClipState> clips;
  for (const auto& track : asset.Tracks())
    for (const auto& clip : track.Clips)
      if (auto video = std::dynamic_pointer_cast<VideoPlayableAsset>(clip.Asset))
        clips.push_back({video->url, video->videoClip});
  return clips;
}

// Has to match kTwoClips. The two entries differ in both fields, so a restore that gave one clip's
// values to both would be caught.
const std::vector<ClipState> kOwn = {{"Videos/first.mp4", "FirstClip"}, {"Videos/second.mp4", ""}};

// Puts the player, director, manager and tools on one object below a panel, so a test can hide
// them all through the parent without touching the player's own enabled state.
class Replay : public TestSupport::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    std::filesystem::create_directories(_data / "data");
    run = std::make_unique<TestSupport::StoryRun>(_data / "data", std::vector<std::string>{"0"},
                                                  HALFDAY_TEST_ASSETS_DIR, true);
    ui = std::make_unique<Engine::UISystem>(run->Runtime(), &renderer);
    game = std::make_unique<GameStartup>();
    std::filesystem::create_directories(timelines.Path() / "timelines");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tools look for it.
    std::ofstream(timelines.Path() / "timelines" / "Teyra_Event1_S1.json") << kTwoClips;
    // Scene() hands out shared state that outlives a test, so it is reset here and again in
    // TearDown.
    VideoPlayableAsset::Scene() = {};
    VideoPlayableAsset::Scene().DataFolder = _data / "data";
    std::filesystem::create_directories(_data / "data" / "Streamer");
    // Folder and file name matter here: the swapped url the tests expect is
    // "Streamer/Teyra_Event1_S1.mp4".
    std::ofstream(_data / "data" / "Streamer" / "Teyra_Event1_S1.mp4") << "stand-in";
    Engine::GameObject::Create("StreamerModeManager")->AddComponent<StreamerModeManager>()->SetFolderPath("Streamer");

    overlayTemplate = Engine::LoadTemplate("UIVideoPlayer");
    ASSERT_TRUE(overlayTemplate);
    auto overlay = Engine::Instantiate(overlayTemplate);
    panel = Engine::GameObject::Create("Panel");
    auto object = Engine::GameObject::Create("Replay", panel);
    // Inactive while the components are added and wired; activating it at the end enables the
    // player with its references already set.
    object->SetActive(false);
    director = object->AddComponent<Engine::TimelineDirector>();
    manager = object->AddComponent<PlayableManager>();
    manager->SetDirector(director);
    tools = object->AddComponent<TimelineTools>();
    tools->SetAssetsFolder(timelines.Path());
    // The one scene the registry knows. Any other name counts as unknown, which the last part of
    // the hidden-player test relies on.
    tools->TimelineAssets = {"Teyra_Event1_S1"};
    player = object->AddComponent<GameTimelineVideoPlayer>();
    player->_playableManager = manager;
    player->_timelineTools = tools;
    player->_uiVideoPlayer = overlay->GetComponent<UIVideoPlayer>();
    player->_uiVideoPlayerController = overlay->GetComponent<UIVideoPlayerController>();
    object->SetActive(true);
    run->Runtime().Tick(1.0 / 60);  // the player's first frame
  }
  void TearDown() override {
    // The UI system and the start-up wiring go before the runtime they hook into.
    overlayTemplate.reset();
    run->Runtime().Shutdown();
    game.reset();
    ui.reset();
    run.reset();
    VideoPlayableAsset::Scene() = {};
    StoryTest::TearDown();
  }
  // Changes just the stored setting and swaps nothing by itself, so tests call it before they
  // publish a selection.
  void StreamerMode(bool on) { run->Control->Data->EnableStreamerMode = on; }
  // Gives the same object the director plays, as the tests check, so reading its clips shows what
  // the player did to them.
  std::shared_ptr<Engine::TimelineAsset> Asset() { return tools->GetTimelineAsset("Teyra_Event1_S1"); }

  std::unique_ptr<TestSupport::StoryRun> run;
  Engine::NullRenderer renderer;
  std::unique_ptr<Engine::UISystem> ui;
  std::unique_ptr<GameStartup> game;
  TestSupport::TempFolder timelines;
  Engine::Ref<Engine::GameObject> overlayTemplate, panel;
  Engine::Ref<Engine::TimelineDirector> director;
  Engine::Ref<PlayableManager> manager;
  Engine::Ref<TimelineTools> tools;
  Engine::Ref<GameTimelineVideoPlayer> player;
};

TEST_F(Replay, ASelectedSceneGoesToTheDirectorWithTheOverlayShown) {
  StreamerMode(false);
  // 70 frames at 1/60 s make about 1.17 s, enough for the 1 s fade to end.
  for (int i = 0; i < 70; ++i) run->Runtime().Tick(1.0 / 60);
  EXPECT_EQ(player->_uiVideoPlayer->CanvasGroup()->Alpha(), 0.0f) << "hidden over 1 s when the player starts";
  GamePlayEvents::OnSelectVideoTimeline().OnNext("Teyra_Event1_S1");
  EXPECT_EQ(director->Asset(), Asset());
  run->Runtime().Tick(1.0 / 60);
  EXPECT_EQ(player->_uiVideoPlayer->CanvasGroup()->Alpha(), 1.0f) << "shown at once, the start's fade-out ended";
  EXPECT_EQ(Clips(*Asset()), kOwn) << "streamer mode off";
  EXPECT_FALSE(player->HasSwappedUrls());
}

TEST_F(Replay, StreamerModeSwapsEveryClipAndEachGetsItsOwnBack) {
  StreamerMode(true);
  GamePlayEvents::OnSelectVideoTimeline().OnNext("Teyra_Event1_S1");
  EXPECT_EQ(director->Asset(), Asset());
  // Both clips share one url, and the first loses its "FirstClip" reference as well, so a restore
  // has to bring back both fields.
  EXPECT_EQ(Clips(*Asset()),
            (std::vector<ClipState>{{"Streamer/Teyra_Event1_S1.mp4", ""}, {"Streamer/Teyra_Event1_S1.mp4", ""}}));
  // A second replay of the same scene remembers the clips' own values, not the swapped ones.
  GamePlayEvents::OnSelectVideoTimeline().OnNext("Teyra_Event1_S1");
  player->SetEnabled(false);
  // One disable undoes both replays, and the remembered values are dropped with it.
  EXPECT_EQ(Clips(*Asset()), kOwn);
  EXPECT_FALSE(player->HasSwappedUrls());

  // Enabling restores as well (a replay made while it was disabled does not happen: see below).
  player->SetEnabled(true);
  GamePlayEvents::OnSelectVideoTimeline().OnNext("Teyra_Event1_S1");
  // Without this check the last comparison would also pass if no swap had taken place.
  ASSERT_TRUE(player->HasSwappedUrls());
  // Toggles the object and not the component, so the restore is covered on that path too. The
  // clips are read after both steps, so it does not tell which of the two restored them.
  player->Owner().SetActive(false);
  player->Owner().SetActive(true);
  EXPECT_EQ(Clips(*Asset()), kOwn);
}

TEST_F(Replay, OnlyAShownPlayerOfAKnownSceneReplays) {
  StreamerMode(true);
  panel->SetActive(false);
  GamePlayEvents::OnSelectVideoTimeline().OnNext("Teyra_Event1_S1");
  EXPECT_FALSE(director->Asset()) << "the panel is hidden (play and survey points publish the same stream)";
  EXPECT_EQ(Clips(*Asset()), kOwn);

  // Showing the panel again must not replay the selection made while it was hidden: the director
  // is still expected to have no asset below.
  panel->SetActive(true);
  TestSupport::LogCapture log;
  GamePlayEvents::OnSelectVideoTimeline().OnNext("Teyra_Survey_Point1");
  EXPECT_FALSE(director->Asset());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Teyra_Survey_Point1"));
}

TEST_F(Replay, TheSliderSeeksTheReplay) {
  StreamerMode(false);
  GamePlayEvents::OnSelectVideoTimeline().OnNext("Teyra_Event1_S1");
  // The slider works in timeline seconds, not in a 0 to 1 fraction: 51.5 is 1.5 s into the first
  // clip, which runs from 50 to 53. The value is exact as a float, so it can be compared as a
  // double.
  player->_uiVideoPlayer->VideoSlider()->SetValue(51.5f);
  EXPECT_DOUBLE_EQ(director->Time(), 51.5);
}

}  // namespace
