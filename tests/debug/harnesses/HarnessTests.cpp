// The harnesses: TestTimeline's hand-made graph over a timeline of stand-in track kinds, and
// TestVideo's question watch on a clip made by ffmpeg, opening conversations of a small database.
#include "debug/harnesses/TestTimeline.h"
#include "debug/harnesses/TestVideo.h"
#include "engine/content/ContentSystem.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Runtime.h"
#include "engine/timeline/TrackType.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Engine;
using namespace Halfday;

namespace {

// --- TestTimeline ---------------------------------------------------------------------------

struct Counts {
  // Each number is raised at a different moment: behaviours when a clip is asked for one, mixers
  // when a mixer is constructed, frames when a mixer processes one. A mixer that is built but
  // never evaluated therefore shows up in mixers and not in frames.
  int behaviours = 0, mixers = 0, frames = 0;
  std::vector<std::size_t> inputs;  // per mixer frame
};

// A clip that plays nothing and only reports to a Counts it does not own. The fixture holds the
// Counts, and all clips of one kind share the same one.
struct CountingClip : ClipAsset {
  Counts* counts;
  explicit CountingClip(Counts* c) : counts(c) {}
  nlohmann::json ToJson() const override { return nlohmann::json::object(); }
  // The method is const, yet it can raise the count because only the pointer is const here, not
  // the Counts it points to.
  std::unique_ptr<ClipBehaviour> CreateBehaviour(TimelineDirector&, const TimelineClip&) const override {
    ++counts->behaviours;
    return std::make_unique<ClipBehaviour>();
  }
};

struct CountingMixer : TrackMixer {
  Counts* counts;
  // Counting in the constructor catches each mixer made, whoever asks for it and whether or not it
  // ever gets a frame.
  explicit CountingMixer(Counts* c) : counts(c) { ++counts->mixers; }
  void ProcessFrame(const MixerFrame& frame) override {
    ++counts->frames;
    // One entry per processed frame, so the vector's length tells how many frames ran and its
    // values how many clips each frame was given.
    counts->inputs.push_back(frame.Inputs.size());
  }
};

// Builds a track kind whose three factories capture the same Counts pointer by value, so
// everything made for that kind adds to one tally. ReadClip ignores the JSON it is handed, since a
// counting clip has no data to restore.
TrackType CountingKind(const std::string& kind, Counts* counts) {
  TrackType type;
  type.Kind = kind;
  type.NewClip = [counts] { return std::make_shared<CountingClip>(counts); };
  type.ReadClip = [counts](const Json::Cursor&) { return std::make_shared<CountingClip>(counts); };
  type.CreateMixer = [counts](TimelineDirector&, const TimelineTrack&) { return std::make_unique<CountingMixer>(counts); };
  return type;
}

// Gives each of the three kinds its own Counts, so a test can tell which track's mixers were built
// and fed. The registry is the fixture's own, and the assets are handed its address.
struct TimelineHarness : ::testing::Test {
  TestSupport::LogCapture log;
  Runtime runtime;
  TrackTypeRegistry registry;
  Counts video, text, other;

  TimelineHarness() {
    registry.Register(CountingKind(TestTimeline::VideoTrackKind, &video));
    registry.Register(CountingKind(TestTimeline::TextTrackKind, &text));
    registry.Register(CountingKind("Other", &other));
  }
  // The asset goes to the director and the director to the harness before the tick, so the
  // harness's first frame finds both in place. A null asset is allowed and leaves the director
  // without a timeline, which is the case the second test needs.
  Ref<TestTimeline> Harness(std::shared_ptr<TimelineAsset> asset) {
    auto object = GameObject::Create("Director");
    auto director = object->AddComponent<TimelineDirector>();
    if (asset) director->SetAsset(std::move(asset));
    auto harness = object->AddComponent<TestTimeline>();
    harness->_director = director;
    runtime.Tick();
    return harness;
  }
};

TEST_F(TimelineHarness, BuildsTheGraphByHandOverTheVideoAndTextTracks) {
  auto asset = std::make_shared<TimelineAsset>("Hand", &registry);
  asset->AddTrack(TestTimeline::VideoTrackKind, "Video Track");
  // The first argument is the index of the track, in the order the tracks were added: this clip
  // goes to the video track, and the three below with index 1 go to the text track.
  asset->AddClip(0, 0, 4);
  asset->AddTrack(TestTimeline::TextTrackKind, "Subtitle Track");
  asset->AddClip(1, 0, 1);
  asset->AddClip(1, 1, 1);
  asset->AddClip(1, 2, 1);
  asset->AddTrack("Other", "Muted Track");
  asset->EditTrack(2).Muted = true;
  // Taken before the harness exists, so the difference checked below covers only the mixers made
  // while it is set up: one for the video track, one for the text track and one more for the text
  // track's own.
  int mixersBefore = video.mixers + text.mixers;
  auto harness = Harness(asset);

  // The root count includes the muted track and the output count leaves it out: three tracks with
  // one muted give 3 and 2.
  EXPECT_EQ(harness->_rootTrackCount, 3);
  EXPECT_EQ(harness->_outputTrackOut, 2);
  EXPECT_EQ(harness->VideoTrack(), std::optional<std::size_t>(0));
  EXPECT_EQ(harness->TextTrack(), std::optional<std::size_t>(1));
  ASSERT_NE(harness->Graph(), nullptr);
  ASSERT_NE(harness->TextMixer(), nullptr);
  EXPECT_EQ(harness->_director->Binding("Video Track").Object(), harness->OwnerRef());
  // The hand-made graph: a mixer per unmuted track, plus the text track's own mixer.
  EXPECT_EQ(video.mixers + text.mixers - mixersBefore, 3);
  EXPECT_EQ(other.mixers, 0);

  // It evaluates: each unmuted track's mixer sees all its clips as inputs.
  video.inputs.clear();
  text.inputs.clear();
  // The lists were emptied just before, so the exact comparisons below also prove that one
  // Evaluate call gives each mixer one frame and no more.
  EXPECT_TRUE(harness->Evaluate(1.5));
  EXPECT_EQ(video.inputs, (std::vector<std::size_t>{1}));
  EXPECT_EQ(text.inputs, (std::vector<std::size_t>{3}));
  EXPECT_EQ(other.frames, 0);
}

TEST_F(TimelineHarness, TracksOfOtherKindsOrNoTimelineGiveNone) {
  auto asset = std::make_shared<TimelineAsset>("Swapped", &registry);
  asset->AddTrack(TestTimeline::TextTrackKind, "Subtitle Track");
  asset->AddTrack(TestTimeline::VideoTrackKind, "Video Track");
  // The same two kinds in the opposite order, text at 0 and video at 1, give no track at all, so
  // the lookups depend on the position as well as on the kind. The graph is still built; only the
  // text mixer is absent.
  auto swapped = Harness(asset);
  EXPECT_EQ(swapped->VideoTrack(), std::nullopt);
  EXPECT_EQ(swapped->TextTrack(), std::nullopt);
  EXPECT_EQ(swapped->TextMixer(), nullptr);
  EXPECT_NE(swapped->Graph(), nullptr);

  // With no timeline there is no graph, and Evaluate must report that by returning false.
  auto empty = Harness(nullptr);
  EXPECT_EQ(empty->Graph(), nullptr);
  EXPECT_FALSE(empty->Evaluate(0));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "TestTimeline: the director has no timeline to build"));
}

// --- TestVideo ------------------------------------------------------------------------------

class VideoHarness : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the clip is encoded a single time and the tests share the
  // folder. They must leave its videos, questions and catalog as they found them.
  static void SetUpTestSuite() {
    folder = new VideoTests::TempFolder();
    std::filesystem::create_directories(folder->Path() / "videos");
    std::filesystem::create_directories(folder->Path() / "content");
    VideoTests::MakeCounterClip(*folder, "videos/question.mp4", 3.0, false);
    // The stream is a temporary that closes at the end of the statement, so the catalog is
    // completely written before anything reads it. It has no entry for "Missing", which the last
    // test relies on.
    std::ofstream(folder->Path() / "content" / "catalog.json") << R"({"entries": [
      {"key": "Questions/Teyra_Day", "type": "data", "path": "questions/Teyra_Day.json"},
      {"key": "Questions/Spin", "type": "data", "path": "questions/Spin.json"},
      {"key": "Questions/Hungry", "type": "data", "path": "questions/Hungry.json"},
      {"key": "Questions/Escape", "type": "data", "path": "questions/Escape.json"}]})";
    std::filesystem::create_directories(folder->Path() / "questions");
    // Writes one question file: the clip to play and the second at which its question is due. All
    // the valid ones use the same three-second clip and differ only in that time.
    auto question = [](const char* name, const char* clip, double at) {
      std::ofstream(folder->Path() / "questions" / (std::string(name) + ".json"))
          << nlohmann::json{{"VideoClip", clip}, {"TimeToShowQuestion", at}}.dump();
    };
    question("Teyra_Day", "videos/question.mp4", 1.0);
    question("Spin", "videos/question.mp4", 0.5);
    question("Hungry", "videos/question.mp4", 0);
    // The clip path climbs out of the assets folder on purpose; ABadQuestionChangesNothing expects
    // it to be refused.
    question("Escape", "../question.mp4", 0);
    std::filesystem::copy_file(std::filesystem::path(HALFDAY_TEST_FIXTURES_DIR) / "dialogue" / "story.json",
                               folder->Path() / "story.json");
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }

  void SetUp() override {
    RuntimeOptions options;
    options.Application.AssetsDir = folder->Path();
    options.Application.DataDir = folder->Path() / "data";
    runtime = std::make_unique<Runtime>(options);
    content = std::make_unique<Content::ContentSystem>();
    auto init = content->Initialize();
    // Initialization finishes over several ticks, and the questions can be looked up by key only
    // after the catalog is in.
    ASSERT_TRUE(VideoTests::PumpUntil(*runtime, [&] { return init.IsDone(); }));
    auto dialogueObject = GameObject::Create("Dialogue");
    dialogue = dialogueObject->AddComponent<DialogueManager>();
    ASSERT_TRUE(dialogue->Open("story.json"));
    // The listener is added before Start, so a conversation opened at any time from then on lands
    // in started.
    dialogue->System()->Conversations().ConversationStarted.Add(
        [this](const std::string& title) { started.push_back(title); });
    dialogue->System()->Start();
    auto object = GameObject::Create("Harness");
    player = object->AddComponent<VideoPlayer>();
    // No sound is put out, so the tests do not depend on an audio device.
    player->SetAudioOutputMode(VideoAudioOutputMode::None);
    harness = object->AddComponent<TestVideo>();
    harness->_videoPlayer = player;
    runtime->Tick();
  }
  // The order matters: the runtime shuts down while the content system still exists, so loads
  // still waiting can end, and the runtime object itself goes last.
  void TearDown() override {
    runtime->Shutdown();
    content.reset();
    runtime.reset();
  }
  // Asks for the clip and runs until its question is read and the player plays.
  void Ask(const std::string& clip) {
    // The task is kept in a member so that it lives on while the runtime is pumped. A failed
    // ASSERT here returns only from Ask, not from the test that called it.
    pending = harness->UpdateClip(clip);
    ASSERT_TRUE(VideoTests::PumpUntil(*runtime, [&] { return pending.IsDone(); }));
    pending.Result();
  }
  // Frames of dt once the decoder is ahead of them.
  void Play(double seconds, double dt = 0.1) {
    // Waits before each tick until the decoder holds dt plus a thirtieth of a second, about 0.133
    // s for the default step, so the playback time does not depend on how fast the machine
    // decodes. Play(0.3) makes three ticks of 0.1 s.
    for (double t = 0; t < seconds; t += dt) {
      ASSERT_TRUE(VideoTests::PumpUntilDecoded(*runtime, *player, dt + 1.0 / 30));
      runtime->Tick(dt);
    }
  }

  static inline VideoTests::TempFolder* folder = nullptr;
  TestSupport::LogCapture log;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<Content::ContentSystem> content;
  Ref<DialogueManager> dialogue;
  Ref<VideoPlayer> player;
  Ref<TestVideo> harness;
  Task<void> pending;
  std::vector<std::string> started;
};

TEST_F(VideoHarness, TriggerAtZeroOpensAtTheFirstReading) {
  Ask("Hungry");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "path Questions/Hungry"));
  EXPECT_EQ(harness->_startTitle, "Hungry");
  EXPECT_EQ(harness->TimeTrigger(), 0);
  EXPECT_TRUE(harness->IsWatching());
  EXPECT_TRUE(started.empty());
  // A tick of no length still takes a reading, and a time of 0 already satisfies a trigger at 0,
  // so the comparison has to include equality.
  runtime->Tick(0);
  EXPECT_EQ(started, (std::vector<std::string>{"Hungry"}));
  EXPECT_FALSE(harness->IsWatching());  // read once, then gone
  runtime->Tick(0.5);
  EXPECT_EQ(started.size(), 1u);

  // At the game's end the dialog object shows instead.
  started.clear();
  harness->OnGameEnd(true);
  auto endObject = GameObject::Create("End");
  // Switched off first, so finding it active later can only be the harness's doing.
  endObject->SetActive(false);
  harness->_dialogObject = endObject;
  Ask("Hungry");
  runtime->Tick(0);
  EXPECT_TRUE(endObject->ActiveSelf());  // at the game's end the dialog object shows instead
  EXPECT_TRUE(started.empty());
}

TEST_F(VideoHarness, ANewClipBeforeTheTriggerReplacesTheWatch) {
  Ask("Teyra_Day");  // its question at 1 s
  Play(0.3);
  EXPECT_TRUE(started.empty());
  Ask("Spin");  // at 0.5 s of the new clip
  // Two seconds pass both the new trigger at 0.5 s and the old one at 1 s. If the first watch had
  // survived, "Teyra_Day" would be in the list as well.
  Play(2.0);
  EXPECT_EQ(started, (std::vector<std::string>{"Spin"}));
  EXPECT_GE(harness->CurrentTime, 0.5);
  // Called before ClipData is read, so that the length and the looping flag describe the clip now
  // in the player.
  harness->CheckVieoClipInfo();
  EXPECT_NEAR(harness->ClipData().Length, 3.0, 0.1);
  EXPECT_FALSE(harness->ClipData().IsLooping);
}

TEST_F(VideoHarness, ABadQuestionChangesNothing) {
  Ask("Escape");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "names a clip outside the assets folder"));
  EXPECT_FALSE(harness->IsWatching());
  EXPECT_FALSE(player->IsPlaying());
  // Goes to UpdateClip directly instead of through Ask, which would also read the task's result.
  // Here it only matters that the task ends and leaves no watch behind.
  pending = harness->UpdateClip("Missing");
  ASSERT_TRUE(VideoTests::PumpUntil(*runtime, [&] { return pending.IsDone(); }));
  EXPECT_FALSE(harness->IsWatching());
}

}  // namespace
