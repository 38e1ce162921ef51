/*
 * Runs the clip player's synchronised start, pause, stop and seeking against real decoded files,
 * with the clock advanced by hand. Most tests build a timeline as JSON text, parse it with the
 * fixture's registry and give it to a director that the manager under test drives. Frames spend
 * virtual time, so holds and time-outs can be measured exactly, while files open on decode threads
 * in real time. Tests that measure a hold therefore first wait for the files with frames of no
 * time. The scene settings of VideoPlayableAsset are static, so the fixture resets them around
 * each test.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TimelineFile.h"
#include "engine/video/VideoDecodeThread.h"
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/VideoPlayableAsset.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Halfday;
using namespace VideoTests;

namespace {

// The virtual time of one Frame. Upper bounds in the tests are a limit plus two or three of these,
// since elapsed time grows only in whole steps.
constexpr double Dt = 1.0 / 60.0;

// The url is pasted in unescaped, so it must hold no quote or backslash. Each clip starts at 0, so
// two of them on one track overlap and both get a player when the director starts.
std::string UrlClip(const std::string& url) {
  return R"({"start": 0, "duration": 3, "asset": {"videoMode": 1, "url": ")" + url + R"(", "mute": true}})";
}

// A "Video" track with `videoClips`, and a "DialogControl" track whose last clip starts at 12.
std::string Timeline(const std::string& videoClips) {
  // Two dialogue clips let a test tell the last one's start, 12, from the first one's, 4. The 20 s
  // spacer runs past the dialogue's end at 14, so the timeline's length does not depend on the
  // video clips.
  std::string tracks = R"({"name": "Dialog", "kind": "DialogControl", "clips": [
      {"start": 4, "duration": 1, "asset": {}}, {"start": 12, "duration": 2, "asset": {}}]},
    {"name": "Spacer", "kind": "Audio", "clips": [{"start": 0, "duration": 20, "asset": {}}]})";
  // An empty argument leaves the video track out altogether, which is not the same as a track
  // without clips.
  if (!videoClips.empty()) tracks += R"(, {"name": "Video Track", "kind": "Video", "clips": [)" + videoClips + "]}";
  return R"({"name": "story", "tracks": [)" + tracks + "]}";
}

// A track kind that only holds its clips, standing for the dialogue flow's.
TrackType DialogControlStandIn() {
  // With no behaviour to create, a marker takes up its time on the track and plays nothing.
  struct Marker final : ClipAsset {
    nlohmann::json ToJson() const override { return nlohmann::json::object(); }
    std::unique_ptr<ClipBehaviour> CreateBehaviour(TimelineDirector&, const TimelineClip&) const override {
      return nullptr;
    }
  };
  TrackType type;
  // The kind comes from the manager's constant while Timeline spells it out as text; the two must
  // agree for the track to be read with this type.
  type.Kind = std::string(PlayableManager::DialogControlKind);
  type.ReadClip = [](const Json::Cursor&) { return std::make_shared<Marker>(); };
  type.NewClip = [] { return std::make_shared<Marker>(); };
  return type;
}

// Fixture with a fresh runtime, director and manager for each test, over one folder of video files
// shared by the suite.
class SyncedStart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data = new TempFolder();
    MakeCounterClip(*data, "fast.mp4", 3.0, false);
    // The same video under a second name, so that one test can hold back its opening by name while
    // fast.mp4 opens normally.
    std::filesystem::copy_file(*data / "fast.mp4", *data / "held.mp4");
    // A file that exists and is named like a video but holds text, so the failure comes from
    // opening it as video and not from a missing path.
    std::FILE* text = std::fopen((*data / "notes.mp4").c_str(), "w");
    std::fputs("not a video\n", text);
    std::fclose(text);
  }
  static void TearDownTestSuite() {
    delete data;
    data = nullptr;
  }

  // The scene settings are emptied before the data folder is set, so nothing from an earlier test
  // remains. Both track types must be registered before Load, which parses with this registry.
  SyncedStart() {
    registry.Register(VideoTrackType());
    registry.Register(DialogControlStandIn());
    VideoPlayableAsset::Scene() = {};
    VideoPlayableAsset::Scene().DataFolder = data->Path();
    auto object = GameObject::Create("Playables");
    director = object->AddComponent<TimelineDirector>();
    manager = object->AddComponent<PlayableManager>();
    manager->SetDirector(director);
  }
  ~SyncedStart() override {
    VideoPlayableAsset::Scene() = {};
  }

  void Load(const std::string& videoClips) {
    director->SetAsset(ParseTimeline(Timeline(videoClips), "story", registry));
  }
  // Pulls as much audio as the tick lasts, 48000 / 60 = 800 at the default step, so sound and game
  // time advance together. The yield gives the decode threads a chance to run.
  void Frame(double dt = Dt) {
    output.Pull(int(48000 * dt));
    runtime.Tick(dt);
    std::this_thread::yield();
  }
  // Frames until the director plays again after the start's hold; the virtual time they took.
  double UntilResumed(int limit = 2000) {
    const double started = runtime.RealtimeSinceStartup();
    // Ends only when the start is no longer pending and the director plays. After 2000 frames,
    // about 33 s of virtual time, it gives up without failing, so callers check the director's
    // state themselves.
    for (int i = 0; i < limit && (manager->IsStarting() || director->State() != PlayState::Playing); ++i) Frame();
    return runtime.RealtimeSinceStartup() - started;
  }

  static inline TempFolder* data = nullptr;
  // Declared before the mixer, the output and the refs, so it is built first and destroyed after
  // them.
  Runtime runtime;
  std::unique_ptr<AudioMixer> mixer = AudioMixer::CreateGameMixer();
  // Holds a reference to the mixer, so it has to stay declared after it.
  NullAudioOutput output{*mixer};
  TrackTypeRegistry registry;
  Ref<TimelineDirector> director;
  Ref<PlayableManager> manager;
};

TEST_F(SyncedStart, HeldUntilPreparedThenOneFramePlusTheSettlingTime) {
  Load(UrlClip("fast.mp4"));
  std::vector<VideoPlayer*> players;
  // The subscription is needed only during PlaySyncedAsync: the director starts, the players are
  // made and the hold begins before that call returns.
  auto caught = VideoPlayableAsset::OnVideoPlayerCreated().Subscribe([&](VideoPlayer* p) { players.push_back(p); });
  manager->PlaySyncedAsync();
  caught.Dispose();
  ASSERT_EQ(manager->ActiveVideoPlayerCount(), 1u) << "caught while the director started";
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(director->State(), PlayState::Paused) << "held at once";
  // Frames of no time while the file opens: the hold lasts however long that takes.
  ASSERT_TRUE(PumpUntil(runtime, [&] {
    std::this_thread::yield();
    return players[0]->IsPrepared();
  })) << "preparing " << players[0]->IsPreparing() << ", start pending " << manager->IsStarting();
  // The player is prepared by now, but twenty ticks of zero length add nothing to the settling
  // delay, so a resume here would mean the delay counts frames instead of time.
  runtime.TickFrames(20, 0);
  EXPECT_EQ(director->State(), PlayState::Paused) << "still settling";
  double heldFor = 0;
  // Measures the settling delay alone, from the prepared player to the resume. The 1 s limit ends
  // the loop if the start never resumes, and the state check below then fails.
  while (director->State() == PlayState::Paused && heldFor < 1.0) {
    Frame();
    heldFor += Dt;
  }
  EXPECT_EQ(director->State(), PlayState::Playing);
  EXPECT_GE(heldFor, PlayableManager::RESUME_DELAY_SECONDS);
  EXPECT_LE(heldFor, PlayableManager::RESUME_DELAY_SECONDS + 2 * Dt);
  EXPECT_FALSE(manager->IsStarting());
}

TEST_F(SyncedStart, NoVideoTrackWaitsForPlayersHalfASecondThenPlays) {
  TestSupport::LogCapture log;
  Load("");
  manager->PlaySyncedAsync();
  const double took = UntilResumed();
  EXPECT_EQ(director->State(), PlayState::Playing);
  // The small tolerance covers rounding: the time is a sum of 1/60 steps, which need not add up to
  // the exact limit.
  EXPECT_GE(took, PlayableManager::VIDEO_PLAYER_DISCOVERY_TIMEOUT - 1e-9);
  EXPECT_LE(took, PlayableManager::VIDEO_PLAYER_DISCOVERY_TIMEOUT + 2 * Dt);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No video player"));
}

// The players arrive in clip order, so players[0] has the text file and players[1] the real video.
TEST_F(SyncedStart, AFailedPlayerDoesNotHoldTheOthers) {
  TestSupport::LogCapture log;
  Load(UrlClip("notes.mp4") + "," + UrlClip("fast.mp4"));
  std::vector<VideoPlayer*> players;
  auto caught = VideoPlayableAsset::OnVideoPlayerCreated().Subscribe([&](VideoPlayer* p) { players.push_back(p); });
  manager->PlaySyncedAsync();
  caught.Dispose();
  ASSERT_EQ(manager->ActiveVideoPlayerCount(), 2u);
  ASSERT_EQ(players.size(), 2u);
  // Frames of no time until both decode threads have answered.
  bool failed = false;
  // Subscribed before the next tick, so an error delivered by a tick is not missed.
  auto error = players[0]->ErrorReceived().Subscribe([&](const VideoPlayerError&) { failed = true; });
  ASSERT_TRUE(PumpUntil(runtime, [&] {
    std::this_thread::yield();
    return failed;
  }));
  // With one player failed and the other prepared before UntilResumed starts its clock, the time
  // measured is only what the manager itself waits.
  players[1]->Prepare();
  ASSERT_TRUE(PumpUntil(runtime, [&] {
    std::this_thread::yield();
    return players[1]->IsPrepared();
  }));
  const double took = UntilResumed();
  EXPECT_EQ(director->State(), PlayState::Playing);
  // Waiting out the failed player would take at least the whole time-out, so a quarter of it
  // separates the two cases clearly.
  EXPECT_LT(took, PlayableManager::VIDEO_PREPARE_TIMEOUT / 4) << "no waiting out the failed one's time-out";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "notes.mp4")) << "the open error names the file";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "was not prepared"));
}

TEST_F(SyncedStart, ATimedOutPlayerDoesNotHoldTheOthers) {
  TestSupport::LogCapture log;
  // The first clip's file never opens: its player stays preparing for the whole test.
  VideoDecodeThread::HoldOpeningForTesting("held.mp4");
  // The hold is set through a static call and would reach later tests. The destructor lifts it on
  // every way out, including the early return of a failed ASSERT.
  struct LiftHold {
    ~LiftHold() { VideoDecodeThread::HoldOpeningForTesting(""); }
  } lift;
  Load(UrlClip("held.mp4") + "," + UrlClip("fast.mp4"));
  std::vector<VideoPlayer*> players;
  auto caught = VideoPlayableAsset::OnVideoPlayerCreated().Subscribe([&](VideoPlayer* p) { players.push_back(p); });
  manager->PlaySyncedAsync();
  caught.Dispose();
  ASSERT_EQ(players.size(), 2u);
  // Frames of no time until the second one's file is open, so the wait below is the time-out.
  players[1]->Prepare();
  ASSERT_TRUE(PumpUntil(runtime, [&] {
    std::this_thread::yield();
    return players[1]->IsPrepared();
  }));
  const double took = UntilResumed();
  EXPECT_EQ(director->State(), PlayState::Playing) << "the others play";
  EXPECT_TRUE(players[0]->IsPreparing()) << "the held one never finished";
  EXPECT_GE(took, PlayableManager::VIDEO_PREPARE_TIMEOUT);
  // The prepare time-out has to run in full for the held player, and the settling delay may follow
  // it, so the upper bound is the sum of both plus a few frames.
  EXPECT_LE(took, PlayableManager::VIDEO_PREPARE_TIMEOUT + PlayableManager::RESUME_DELAY_SECONDS + 3 * Dt);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "was not prepared"));
}

TEST_F(SyncedStart, APauseDuringPreparationWinsAndPlayResumesOrRestarts) {
  // Where the clip stands when paused decides what Play does next: at 0 it makes a full
  // synchronised start, at 1.5 it simply plays on.
  struct Row {
    double pausedAt;
    bool restarts;  // a full synchronised start again
  };
  for (const Row row : {Row{0, true}, Row{1.5, false}}) {
    // A new capture for each row, so the second cannot pass on the first row's cancel message.
    TestSupport::LogCapture log;
    Load(UrlClip("fast.mp4"));
    director->SetTime(row.pausedAt);
    manager->PlaySyncedAsync();
    Frame();
    manager->Pause();
    // 180 frames, three seconds of virtual time, go well past the settling delay, so a start that
    // outlived the pause would show itself by playing.
    for (int i = 0; i < int(3.0 / Dt); ++i) Frame();
    EXPECT_EQ(director->State(), PlayState::Paused) << row.pausedAt << ": a cancelled start never resumes";
    EXPECT_TRUE(log.Contains(LogLevel::Info, "PlaySynced was canceled.")) << row.pausedAt;

    manager->Play();
    EXPECT_EQ(manager->IsStarting(), row.restarts) << row.pausedAt;
    if (!row.restarts) {
      EXPECT_EQ(director->State(), PlayState::Playing) << row.pausedAt;
    }
    // The first row leaves a new start pending; it is ended here before the next row loads its
    // timeline.
    manager->Stop();
  }
}

// The overlay plays 0.1 s after every clip change, inside the start's hold: the start goes on
// with the player it caught, and a playing clip is not started again.
TEST_F(SyncedStart, PlayWhileStartingOrPlayingLeavesTheStartAlone) {
  TestSupport::LogCapture log;
  Load(UrlClip("fast.mp4"));
  std::vector<VideoPlayer*> players;
  auto caught = VideoPlayableAsset::OnVideoPlayerCreated().Subscribe([&](VideoPlayer* p) { players.push_back(p); });
  manager->PlaySyncedAsync();
  caught.Dispose();
  ASSERT_EQ(players.size(), 1u);
  Frame();
  // One frame into the start, the director is still held, so this call meets a pending start and
  // must change nothing.
  manager->Play();
  EXPECT_TRUE(manager->IsStarting());
  EXPECT_EQ(manager->ActiveVideoPlayerCount(), 1u) << "the caught player is kept";
  ASSERT_TRUE(PumpUntil(runtime, [&] {
    std::this_thread::yield();
    return players[0]->IsPrepared();
  }));
  UntilResumed();
  EXPECT_EQ(director->State(), PlayState::Playing);
  // Together the three log checks show that the first start ran to its end: it resumed, it was not
  // cancelled, and no second start went looking for players and found none.
  EXPECT_TRUE(log.Contains(LogLevel::Info, "[Sync] Resume timeline after prepare."));
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "No video player"));
  EXPECT_FALSE(log.Contains(LogLevel::Info, "PlaySynced was canceled."));

  manager->Play();
  EXPECT_FALSE(manager->IsStarting()) << "a playing clip is not held again";
  EXPECT_EQ(director->State(), PlayState::Playing);
}

// Stop leaves the director without an asset, so the following Play attempts a synchronised start
// that fails at once, logs the error and leaves nothing pending.
TEST_F(SyncedStart, StopThenPlayLogsTheMissingAsset) {
  TestSupport::LogCapture log;
  Load("");
  manager->PlaySyncedAsync();
  manager->Stop();
  manager->Play();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "PlaySyncedAsync failed: playableAsset is null"));
  EXPECT_FALSE(manager->IsStarting());
  EXPECT_EQ(director->State(), PlayState::Stopped);
}

TEST_F(SyncedStart, APendingStartLeavesADisabledComponentAlone) {
  TestSupport::LogCapture log;
  Load(UrlClip("fast.mp4"));
  manager->PlaySyncedAsync();
  Frame();
  // Disabling has to cancel the start as well as stop the director; otherwise the pending start
  // would resume the clip within the frames below.
  manager->SetEnabled(false);
  for (int i = 0; i < int(3.0 / Dt); ++i) Frame();
  EXPECT_FALSE(manager->IsStarting());
  EXPECT_EQ(director->State(), PlayState::Stopped) << "the start was cancelled, not resumed; the disable stops the clip";
  EXPECT_TRUE(log.Contains(LogLevel::Info, "PlaySynced was canceled."));
  GameObject::Destroy(manager);
  // One more frame after the destroy, so that any step left over from the cancelled start would
  // run now and be noticed.
  Frame();
}

TEST_F(SyncedStart, Transport) {
  Load("");
  // The limits are 0 and the dialogue point at 12. Skip(0.5) lands at 12 - 0.5 = 11.5, 8 + 10 = 18
  // is cut to 12, 2 + 5 = 7 stays, and 3 - 10 = -7 becomes 0.
  struct Row {
    const char* name;
    double from;
    std::function<void(PlayableManager&)> act;
    double expected;
  };
  const Row rows[] = {
      {"skip 0.5 before the dialogue point", 3.0, [](PlayableManager& m) { m.Skip(0.5f); }, 11.5},
      {"fast-forward stops at the dialogue point", 8.0, [](PlayableManager& m) { m.FastForward(10); }, 12.0},
      {"fast-forward within", 2.0, [](PlayableManager& m) { m.FastForward(5); }, 7.0},
      {"rewind stops at 0", 3.0, [](PlayableManager& m) { m.FastForward(-10); }, 0.0},
  };
  for (const auto& row : rows) {
    // Each row starts from a playing director, since the seek before left it paused and the paused
    // check would otherwise prove nothing.
    director->Play();
    Frame();
    // Set after the frame, which moves the time on; the exact comparison below needs to start from
    // precisely this value.
    director->SetTime(row.from);
    row.act(*manager);
    EXPECT_DOUBLE_EQ(director->Time(), row.expected) << row.name;
    EXPECT_EQ(director->State(), PlayState::Paused) << row.name << ": a seek leaves the clip paused";
    EXPECT_TRUE(manager->IsPaused()) << row.name;
  }
  EXPECT_DOUBLE_EQ(manager->GetDialogueTimeTrack(), 12.0) << "the last dialog-control clip decides";
}

// A replay's own manager beside the story's: enabling it leaves the scene as it is, and the story's
// streams (a stop here) reach only the story's manager.
TEST(ReplayOnlyManager, NeitherSwitchesTheSceneNorHearsTheStorysStreams) {
  for (bool replayOnly : {false, true}) {
    SCOPED_TRACE(replayOnly ? "replay only" : "the story's");
    Runtime runtime;
    TrackTypeRegistry registry;
    registry.Register(DialogControlStandIn());
    // Set on each pass, so the switch to GameTimeline made by the story's manager cannot carry
    // over into the replay's pass.
    GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
    auto object = GameObject::Create("Playables");
    // The object stays inactive until the director and _replayOnly are set, because the flag is
    // read when the manager is enabled. SetActive(true) below then enables it with everything in
    // place.
    object->SetActive(false);
    auto director = object->AddComponent<TimelineDirector>();
    auto manager = object->AddComponent<PlayableManager>();
    manager->SetDirector(director);
    manager->_replayOnly = replayOnly;
    object->SetActive(true);
    EXPECT_EQ(GameManager::Instance()->CurrentScene, replayOnly ? SceneEnum::GamePlay : SceneEnum::GameTimeline);
    director->SetAsset(ParseTimeline(Timeline(""), "story", registry));
    GamePlayEvents::OnStopVideo().OnNext();
    // The stop clears the asset of the manager that hears the stream, so an asset still present
    // means the event did not reach it.
    EXPECT_EQ(director->Asset() != nullptr, replayOnly);
    runtime.Shutdown();
  }
}

}  // namespace
