/*
 * Plays video clips on a timeline and checks which frame shows, when a player prepares and what
 * happens at the end of a clip. Timeline text is parsed and given to a director; evaluating it
 * creates a VideoPlayer per accepted clip, and the fixture collects these through the creation
 * event. The test videos carry their frame number in the picture, so time can be compared with
 * what is seen. A test loads, seeks to create the players, waits until they are prepared and then
 * ticks the runtime. The scene settings are static and shared with the clips.
 */
#include "engine/audio/AudioSource.h"
#include "engine/render/NullRenderer.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TimelineFile.h"
#include "story/playback/VideoPlayableAsset.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Engine;
using namespace Halfday;
using namespace VideoTests;

namespace {

// One frame of the test videos, which run at 30 frames a second, so a step moves the counter by
// one.
constexpr double Dt = 1.0 / 30.0;

// A timeline with one "Video" track holding `clips` (each a JSON clip object) and an asset-less
// audio clip that keeps the timeline going to 40 s.
std::string TimelineText(const std::string& clips) {
  // The video track comes first, so tests reach its clips through Tracks()[0].
  return R"({"name": "story", "tracks": [
    {"name": "Video Track", "kind": "Video", "clips": [)" + clips + R"(]},
    {"name": "Spacer", "kind": "Audio", "clips": [{"start": 0, "duration": 40, "asset": {}}]}]})";
}

// The asset is put in as raw JSON and must be a complete object. Times are seconds, written with
// six decimals.
std::string Clip(double start, double duration, double clipIn, const std::string& asset) {
  return R"({"start": )" + std::to_string(start) + R"(, "duration": )" + std::to_string(duration) +
         R"(, "clipIn": )" + std::to_string(clipIn) + R"(, "asset": )" + asset + "}";
}

// Owns the runtime, a renderer without a screen, the camera and the director. The two videos are
// shared by the whole suite, everything else is new for each test.
class VideoClips : public ::testing::Test {
 protected:
  // Encoded once for all tests: 4.5 s gives frames 0 to 134, and 2 s gives frames 0 to 59.
  static void SetUpTestSuite() {
    data = new TempFolder();
    std::filesystem::create_directories(*data / "packs");
    MakeCounterClip(*data, "packs/counter.mp4", 4.5, false);
    MakeCounterClip(*data, "packs/short.mp4", 2.0, true);
  }
  static void TearDownTestSuite() {
    delete data;
    data = nullptr;
  }

  // Points the shared scene settings at this test's folder, camera and renderer, and listens for
  // new players before any timeline is loaded. In GameTime mode the director moves by what
  // runtime.Tick is given, so a test decides each step.
  VideoClips() {
    registry.Register(VideoTrackType());
    auto& scene = VideoPlayableAsset::Scene();
    scene = {};
    scene.DataFolder = data->Path();
    scene.MainCamera = &camera;
    scene.TextureRenderer = &renderer;
    // Only "Screen" is known; any other name gives texture 0.
    scene.FindTexture = [this](const std::string& name) { return name == "Screen" ? screen : TextureId(0); };
    created = VideoPlayableAsset::OnVideoPlayerCreated().Subscribe([this](VideoPlayer* p) { players.push_back(p); });
    director->SetUpdateMode(DirectorUpdateMode::GameTime);
  }
  // The settings and the subscription point into this object, so both are dropped before its
  // members go.
  ~VideoClips() override {
    created.Dispose();
    VideoPlayableAsset::Scene() = {};
  }

  void Load(const std::string& clips) {
    director->SetAsset(ParseTimeline(TimelineText(clips), "story", registry));
  }
  // The director's time on the next pass is `t`; evaluates there (a seek).
  void SeekTo(double t) {
    // Evaluates at once without a tick, so the clock does not move and the result belongs to
    // exactly t.
    director->SetTime(t);
    director->Evaluate();
  }
  // One frame of the game clock, once every player has decoded what that frame shows.
  void Step() {
    // Waits for decoding up to two frames ahead before the tick; otherwise a slow machine would
    // show an older frame and the frame numbers would vary. Players not yet prepared are passed
    // over, as they have nothing to decode for this step.
    for (auto* p : players) {
      if (p->IsPrepared()) {
        ASSERT_TRUE(PumpUntilDecoded(runtime, *p, Dt + 1.0 / 30));
      }
    }
    runtime.Tick(Dt);
  }
  void Prepared(VideoPlayer& p) { ASSERT_TRUE(PumpUntil(runtime, [&] { return p.IsPrepared(); })); }
  int Shown(const VideoPlayer& p) const { return ReadCounter(p.FrameImage()); }
  // Lists the camera's far plane submits this frame.
  std::size_t FarPlaneDraws() {
    camera.BeginFrame({0, 0, 0, 1});
    return renderer.Frame().size();
  }

  static inline TempFolder* data = nullptr;
  Runtime runtime;
  // The camera and the texture below are made from the renderer, so it has to be declared before
  // them.
  NullRenderer renderer{320, 180};
  VideoCamera camera{renderer};
  TextureId screen = renderer.CreateTexture(PixelImage(64, 36));
  TrackTypeRegistry registry;
  Ref<TimelineDirector> director = GameObject::Create("Director")->AddComponent<TimelineDirector>();
  // Plain pointers that own nothing: the objects belong to the director's graph. A test that loads
  // several timelines clears the list before each, so that players[0] is the new one.
  std::vector<VideoPlayer*> players;
  Disposable created;
};

TEST(VideoPlayableAssetRead, DefaultsAndRefusedValues) {
  auto defaults = VideoPlayableAsset::Read(Json::Cursor(nlohmann::json::object()));
  EXPECT_EQ(defaults->videoMode, VideoMode::VideoClip);
  EXPECT_TRUE(defaults->loop);
  EXPECT_FALSE(defaults->mute);
  EXPECT_DOUBLE_EQ(defaults->preloadTime, 0.3);
  EXPECT_EQ(defaults->aspectRatio, VideoAspectRatio::FitHorizontally);
  EXPECT_EQ(defaults->renderMode, RenderMode::CameraFarPlane);
  EXPECT_FALSE(defaults->loopAtEnd);
  EXPECT_EQ(defaults->loopTargetSpace, LoopTargetSpace::PlayableTime);
  EXPECT_TRUE(defaults->holdOnLastFrame);
  EXPECT_DOUBLE_EQ(defaults->endHoldEpsilonSeconds, 0.001);

  // Compares the JSON and not the fields, so a field that is written but not read back, or the
  // other way round, shows up.
  auto written = VideoPlayableAsset::Read(Json::Cursor(defaults->ToJson()));
  EXPECT_EQ(written->ToJson(), defaults->ToJson()) << "what is written reads back the same";

  // Reading is strict: enum numbers out of range or not whole, a text where a number belongs, a
  // misspelt key and a reference that is not a name all throw instead of falling back to the
  // default.
  for (const char* bad : {R"({"videoMode": 2})", R"({"renderMode": 0.5})", R"({"preloadTime": "soon"})",
                          R"({"aspectRatio": -1})", R"({"loopTargetSpace": 3})", R"({"urll": "x.mp4"})",
                          R"({"audioSource": {"ref": 4}})"}) {
    const auto j = nlohmann::json::parse(bad);
    EXPECT_ANY_THROW(VideoPlayableAsset::Read(Json::Cursor(j))) << bad;
  }
}

TEST_F(VideoClips, TheMixerHandsEachClipItsStartAndClipInBeforeItIsBuilt) {
  Load(Clip(2, 3, 0.5, R"({"videoMode": 1, "url": "packs/counter.mp4"})") + "," +
       Clip(10, 3, 1, R"({"videoMode": 1, "url": "packs/counter.mp4"})"));
  // After the first clip's end at 5 s and inside the second one's preload window, which opens at
  // 10 - 0.3 = 9.7 s. Both clips have a player, whether active or not.
  SeekTo(9.8);
  ASSERT_EQ(players.size(), 2u);
  const auto& clips = director->Asset()->Tracks()[0].Clips;
  auto second = std::dynamic_pointer_cast<VideoPlayableAsset>(clips[1].Asset);
  EXPECT_DOUBLE_EQ(second->startTime, 10);
  EXPECT_DOUBLE_EQ(second->clipInTime, 1);
  // The behaviour's copies: preparation starts at the clip-in, so the first frame is frame 30.
  Prepared(*players[1]);
  // A tick of zero brings the decoded frame out without moving the time. A clip-in of 1 s at 30
  // frames a second is frame 30.
  runtime.Tick(0);
  EXPECT_EQ(Shown(*players[1]), 30);
}

TEST_F(VideoClips, PreparationBeginsOnlyAfterThePreloadWindowOpens) {
  Load(Clip(10, 3, 0, R"({"videoMode": 1, "url": "packs/counter.mp4"})"));
  struct Row {
    double time;
    bool preparing;
  };
  // The window opens at 10 - 0.3 = 9.7 s, and the edge itself is still outside, so preparation is
  // first seen at 9.71. The rows run forward on one player, as a prepared one would not go back to
  // unprepared for an earlier row.
  for (const Row row : {Row{5, false}, Row{9.69, false}, Row{9.7, false}, Row{9.71, true}}) {
    SeekTo(row.time);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->IsPreparing() || players[0]->IsPrepared(), row.preparing) << row.time;
  }
}

TEST_F(VideoClips, AClipPreparedAheadDrawsNothingUntilItIsActive) {
  Load(Clip(10, 3, 1, R"({"videoMode": 1, "url": "packs/counter.mp4"})"));
  SeekTo(9.8);
  ASSERT_EQ(players.size(), 1u);
  auto& player = *players[0];
  Prepared(player);
  runtime.Tick(0);
  EXPECT_EQ(Shown(player), 30) << "the first frame is ready";
  EXPECT_EQ(FarPlaneDraws(), 0u) << "but not drawn over the shot still playing";

  // The start time itself belongs to the clip, so the picture appears on the first frame of the
  // shot without a gap.
  SeekTo(10.0);
  EXPECT_EQ(FarPlaneDraws(), 1u);
  EXPECT_FLOAT_EQ(player.TargetCameraAlpha(), 1.0f);
}

TEST_F(VideoClips, PlaybackFollowsTheDirectorAndHoldsTheLastFrame) {
  // A 2-s video on a 3-s clip: from 2 s on the last frame (59) stays while the timeline runs.
  Load(Clip(0, 3, 0, R"({"videoMode": 1, "url": "packs/short.mp4", "mute": true})"));
  SeekTo(0);
  ASSERT_EQ(players.size(), 1u);
  auto& player = *players[0];
  Prepared(player);
  director->Play();
  // Collected while playing and judged afterwards, so the checks do not disturb the run.
  std::vector<std::pair<double, int>> seen;
  while (director->Time() < 2.8) {
    Step();
    seen.emplace_back(director->Time(), Shown(player));
  }
  for (const auto& [t, frame] : seen) {
    // The first and last 0.2 s are left out, where starting and the change to holding may shift
    // the picture. In between, at 1.0 s, the counter must be within 1.5 of frame 30.
    if (t > 0.2 && t < 1.8) {
      EXPECT_NEAR(frame, t * 30, 1.5) << t;
    }
    if (t > 2.1) {
      EXPECT_EQ(frame, 59) << t;
    }
  }
  EXPECT_TRUE(player.IsPaused());
}

TEST_F(VideoClips, LoopAtEndJumpsToItsTargetOncePerArrival) {
  // Clip time 4.0 less the clip-in of 1.0, on a clip starting at 20: the jump lands at 23.0.
  // The 4.5-s video ends (clip time 4.499) at 23.499.
  Load(Clip(20, 4, 1,
            R"({"videoMode": 1, "url": "packs/counter.mp4", "mute": true, "loopAtEnd": true,
                "loopTargetSpace": 1, "loopTargetTime": 4.0})"));
  // Clip-in included, the video stands at 22.6 - 20 + 1 = 3.6 s here, before its end.
  SeekTo(22.6);
  ASSERT_EQ(players.size(), 1u);
  auto& player = *players[0];
  player.Prepare();
  Prepared(player);
  director->Play();
  std::vector<int> afterJump;
  double before = director->Time();
  for (int i = 0; i < 60; ++i) {
    Step();
    // Time going backwards is how a jump is recognized.
    if (director->Time() < before) {
      EXPECT_DOUBLE_EQ(director->Time(), 23.0);
      Step();
      // The jump is a seek: its frame shows once decoded, with the clock held meanwhile.
      ASSERT_TRUE(PumpUntil(runtime, [&] { return Shown(player) < 130; }));
      afterJump.push_back(Shown(player));
    }
    before = director->Time();
  }
  // 2 s of frames from 22.6: the first arrival at 0.9 s, then every 0.5 s.
  ASSERT_EQ(afterJump.size(), 3u);
  // The target of 4.0 s is frame 120, and the one step taken after the jump makes it 121.
  for (int frame : afterJump) EXPECT_NEAR(frame, 121, 1.5);
}

// A survey's video: cut short of the video's own end at the end mark, looping with a margin
// wide enough that frames of any common length land in it, so the timeline never reaches the
// mark by itself; a seek to the mark (the leave button's skip) stays there and runs on.
TEST_F(VideoClips, ALoopWithAMarginHoldsTheTimelineBeforeItsEndMark) {
  // The margin of 0.25 s opens at 2.75 s and is wider than the longest frame of 0.2 s, so no step
  // can leap from before it to past 3.0.
  for (const double dt : {1.0 / 60, 1.0 / 30, 0.2}) {
    SCOPED_TRACE(dt);
    players.clear();
    Load(Clip(0, 3, 0, R"({"videoMode": 1, "url": "packs/counter.mp4", "mute": true, "loop": false,
                           "loopAtEnd": true, "loopTargetTime": 0, "endHoldEpsilonSeconds": 0.25})"));
    SeekTo(0);
    ASSERT_EQ(players.size(), 1u);
    Prepared(*players[0]);
    director->Play();
    int jumps = 0;
    double latest = 0, before = 0;
    // Ten seconds of play at any frame length; a round takes under 3 s, so at least three jumps
    // fit.
    for (int i = 0; i < int(10 / dt); ++i) {
      runtime.Tick(dt);
      if (director->Time() < before) ++jumps;
      before = director->Time();
      latest = std::max(latest, before);
    }
    EXPECT_LT(latest, 3.0) << "the end mark is never reached by playing";
    EXPECT_GE(jumps, 3);
    SeekTo(3.0);
    for (int i = 0; i < 5; ++i) runtime.Tick(dt);
    EXPECT_GT(director->Time(), 3.0) << "past the mark the clip is over and the timeline runs on";
    // Ends play before the next pass loads a new timeline into the same director.
    director->Stop();
  }
}

TEST_F(VideoClips, SeeksPastTheEnd) {
  struct Row {
    const char* name;
    const char* asset;
    bool timeAtEnd;  // the player is set to the end margin, or left where it is
  };
  for (const Row row : {Row{"hold", R"({"videoMode": 1, "url": "packs/short.mp4", "mute": true})", false},
                        Row{"run on", R"({"videoMode": 1, "url": "packs/short.mp4", "mute": true,
                                          "loop": false, "holdOnLastFrame": false})", true}}) {
    players.clear();
    Load(Clip(0, 5, 0, row.asset));
    SeekTo(0.5);
    ASSERT_EQ(players.size(), 1u) << row.name;
    auto& player = *players[0];
    Prepared(player);
    // Seeks again now that the player is prepared, so the position noted next is that of a player
    // that can follow the director.
    SeekTo(0.5);
    const double where = player.Time();
    // Past the 2 s video but still inside the 5 s clip, so the video's end decides and not the
    // clip's.
    SeekTo(3.5);
    EXPECT_TRUE(player.IsPaused()) << row.name;
    // Holding leaves the player where it was, with no seek; running on sets it to the end less the
    // default margin, 2.0 - 0.001 = 1.999 s.
    EXPECT_DOUBLE_EQ(player.Time(), row.timeAtEnd ? 2.0 - 0.001 : where) << row.name;
  }
}

TEST_F(VideoClips, PlayerSetUpByTheClipData) {
  auto source = GameObject::Create("Voice")->AddComponent<AudioSource>();
  struct Row {
    const char* name;
    std::string asset;
    VideoAudioOutputMode audio;
    VideoRenderMode render;
    std::filesystem::path url;
  };
  const auto absolute = (data->Path() / "packs/short.mp4").string();
  // Mute wins over a given source, and a source wins over direct output. A texture wins over the
  // near plane asked for by renderMode 1. A relative url is joined to the data folder, while an
  // absolute one is used as it stands.
  const Row rows[] = {
      {"relative url", R"({"videoMode": 1, "url": "packs/counter.mp4"})", VideoAudioOutputMode::Direct,
       VideoRenderMode::CameraFarPlane, data->Path() / "packs/counter.mp4"},
      {"absolute url", R"({"videoMode": 1, "url": ")" + absolute + R"(", "renderMode": 1})",
       VideoAudioOutputMode::Direct, VideoRenderMode::CameraNearPlane, absolute},
      {"muted url", R"({"videoMode": 1, "url": "packs/short.mp4", "mute": true})", VideoAudioOutputMode::None,
       VideoRenderMode::CameraFarPlane, data->Path() / "packs/short.mp4"},
      {"muted clip", R"({"mute": true, "audioSource": {"ref": "voice", "default": null}})",
       VideoAudioOutputMode::None, VideoRenderMode::CameraFarPlane, ""},
      {"url to a source", R"({"videoMode": 1, "url": "packs/short.mp4", "audioSource": {"ref": "voice"}})",
       VideoAudioOutputMode::AudioSource, VideoRenderMode::CameraFarPlane, data->Path() / "packs/short.mp4"},
      {"render texture", R"({"videoMode": 1, "url": "packs/short.mp4", "renderMode": 1, "aspectRatio": 5,
                             "TargetTexture": "Screen"})",
       VideoAudioOutputMode::Direct, VideoRenderMode::RenderTexture, data->Path() / "packs/short.mp4"},
  };
  for (const auto& row : rows) {
    players.clear();
    // The asset names its source only by a key, so the director must know the object before the
    // clip is evaluated.
    director->SetReferenceValue("voice", source->OwnerRef());
    Load(Clip(0, 3, 0, row.asset));
    SeekTo(0);
    ASSERT_EQ(players.size(), 1u) << row.name;
    const auto& player = *players[0];
    EXPECT_EQ(player.AudioOutputMode(), row.audio) << row.name;
    EXPECT_EQ(player.RenderMode(), row.render) << row.name;
    EXPECT_EQ(player.Url(), row.url.string()) << row.name;
    EXPECT_EQ(player.TargetCamera(), &camera) << row.name;
    if (row.render == VideoRenderMode::RenderTexture) {
      EXPECT_EQ(player.TargetTexture(), screen);
      // The asset gives another number for the aspect ratio; with a texture as target the player
      // reports this value.
      EXPECT_EQ(player.AspectRatio(), VideoAspectRatio::FitHorizontally);
    }
    if (row.audio == VideoAudioOutputMode::AudioSource) {
      EXPECT_EQ(player.GetTargetAudioSource(0), source);
    }
  }
}

TEST_F(VideoClips, AUrlClimbingOutOfTheDataFolderIsRefused) {
  // Capturing begins before the load, so an error is seen whether it comes from loading or from
  // the first evaluation.
  TestSupport::LogCapture log;
  Load(Clip(0, 3, 0, R"({"videoMode": 1, "url": "../outside.mp4"})"));
  SeekTo(0.5);
  EXPECT_TRUE(players.empty()) << "no player opens the file";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'story'")) << "names the timeline";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'../outside.mp4'")) << "and the url";
}

TEST_F(VideoClips, ThePlayerObjectLivesAsLongAsTheGraph) {
  Load(Clip(0, 3, 0, R"({"videoMode": 1, "url": "packs/short.mp4"})"));
  SeekTo(0.5);
  ASSERT_EQ(players.size(), 1u);
  // A weak pointer, so the test itself does not keep the player alive.
  std::weak_ptr<Component> player = players[0]->shared_from_this();
  director->SetAsset(nullptr);
  // Dropping the asset takes the graph down; after one tick of zero length the player must be
  // gone.
  runtime.Tick(0);
  EXPECT_FALSE(Alive(player.lock()));
}

}  // namespace
