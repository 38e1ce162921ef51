/*
 * Steps a timeline director through seeks and frames of chosen length, then reads what its probe
 * clips and mixers left in a shared log: rows with a pass's time and weights, and events in the
 * order they happened. Tests set an asset, play or evaluate, tick the runtime and compare. The log
 * grows through a whole test, so it is cleared wherever a later stage needs its own counts.
 * Several tests act from inside a clip's frame callback, to pin down which changes wait until the
 * running pass is over.
 */
#include "engine/audio/AudioMixer.h"
#include "tests/engine/timeline/TimelineTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace TimelineTests;

namespace {

// weights.json: "Blend Track" has A [0, 1) with a 0.25 s ease-in and B [0.75, 2) overlapping
// it by 0.25 s; "Plain Track" has C [0.5, 1.5). Times are binary fractions, so the weights are
// exact.
struct WeightCase {
  // Compared with a logged time by exact equality, so it must be a value the frames or seeks hit
  // without rounding.
  double Time;
  float A, B, C;
};
// Starts are inclusive and ends exclusive: C is 1 at 0.5 and 0 at 1.5. The ease-in gives A 0.125 /
// 0.25 = 0.5 at 0.125 s; in the overlap at 0.875 s A has (1 - 0.875) / 0.25 = 0.5 left and B has
// the rest.
constexpr WeightCase WeightTable[] = {
    {0.0, 0.0f, 0.0f, 0.0f},    {0.125, 0.5f, 0.0f, 0.0f}, {0.25, 1.0f, 0.0f, 0.0f},
    {0.5, 1.0f, 0.0f, 1.0f},    {0.75, 1.0f, 0.0f, 1.0f},  {0.875, 0.5f, 0.5f, 1.0f},
    {1.0, 0.0f, 1.0f, 1.0f},    {1.5, 0.0f, 1.0f, 0.0f},   {2.0, 0.0f, 1.0f, 0.0f},  // held at the end
};

// Rows of the other frame type, or at times the table lacks, are skipped. A track not called
// "Blend Track" is taken for the one with C alone.
void ExpectRowsMatchTable(const ProbeLog& log, FrameType type) {
  int matched = 0;
  for (const auto& row : log.Rows) {
    if (row.Type != type) continue;
    for (const auto& expected : WeightTable) {
      if (row.Time != expected.Time) continue;
      ++matched;
      if (row.Track == "Blend Track") {
        ASSERT_EQ(row.Weights.size(), 2u);
        EXPECT_EQ(row.Weights[0], expected.A) << "A at " << row.Time;
        EXPECT_EQ(row.Weights[1], expected.B) << "B at " << row.Time;
      } else {
        ASSERT_EQ(row.Weights.size(), 1u);
        EXPECT_EQ(row.Weights[0], expected.C) << "C at " << row.Time;
      }
    }
  }
  // Guards against passing because nothing matched: nine times on two tracks make 18 rows. More
  // are fine, since holding at the end logs 2.0 repeatedly.
  EXPECT_GE(matched, 2 * int(std::size(WeightTable)));
}

TEST_F(DirectorTest, WeightsOverTimeFollowEasesAndBlendsAndAreExactlyOneOutsideThem) {
  director->SetAsset(Load("weights.json"));
  EXPECT_EQ(director->Duration(), 2.0);

  // Seeks and evaluations.
  director->SetUpdateMode(DirectorUpdateMode::Manual);
  for (const auto& row : WeightTable) {
    director->SetTime(row.Time);
    director->Evaluate();
  }
  ExpectRowsMatchTable(*log, FrameType::Evaluate);

  // Playback in frames of 1/8 s passes the same times and sees the same weights.
  log->Rows.clear();
  director->SetTime(0);
  director->SetUpdateMode(DirectorUpdateMode::GameTime);
  director->Play();
  // Frame 16 reaches 2 s and two more are held there.
  runtime.TickFrames(18, 0.125);
  ExpectRowsMatchTable(*log, FrameType::Playback);
  EXPECT_EQ(director->Time(), 2.0);
}

TEST_F(DirectorTest, AMixerActsOncePerEntryIntoFullWeightAndAgainAfterASeekBack) {
  director->SetAsset(Load("weights.json"));
  director->Play();
  // 1/64 is a binary fraction, so 128 steps add up to exactly 2 s.
  runtime.TickFrames(128, 1.0 / 64);  // to the end, 2 s, and held there
  EXPECT_EQ(log->Count("act A"), 1);
  EXPECT_EQ(log->Count("act B"), 1);
  EXPECT_EQ(log->Count("act C"), 1);
  EXPECT_EQ(log->Count("play A"), 1);
  EXPECT_EQ(log->Count("pause A"), 1);

  // A left full weight in the blend and was forgotten; a seek back makes it act again once.
  director->Pause();
  director->SetTime(0.5);
  director->Evaluate();
  // The repeat at the same time must add nothing: A is already at full weight, so its count goes
  // from 1 to 2 and not to 3.
  director->Evaluate();
  EXPECT_EQ(log->Count("act A"), 2);
  EXPECT_EQ(log->Count("act B"), 1);  // B's weight fell to 0 in the seek, so it would act again later
}

TEST_F(DirectorTest, HoldKeepsEvaluatingAtTheEndWithTheLastClipAtFullWeight) {
  director->SetAsset(Load("weights.json"));
  int stopped = 0;
  auto subscription = director->Stopped().Subscribe([&](Unit) { ++stopped; });
  director->Play();
  runtime.TickFrames(16, 0.125);
  ASSERT_EQ(director->Time(), 2.0);
  log->Rows.clear();
  runtime.TickFrames(10, 0.125);
  EXPECT_EQ(director->State(), PlayState::Playing);
  EXPECT_EQ(director->Time(), 2.0);
  EXPECT_EQ(log->RowsOf("Blend Track").size(), 10u);
  for (const auto& row : log->RowsOf("Blend Track")) EXPECT_EQ(row.Weights[1], 1.0f);
  // B's range ends at 2 s, yet holding keeps it running, so it gets no pause.
  EXPECT_EQ(log->Count("pause B"), 0);
  EXPECT_EQ(stopped, 0);

  // Without hold the director stops at the end: the graph goes and the time is back at 0.
  director->Stop();
  EXPECT_EQ(stopped, 1);
  log->Events.clear();
  director->SetWrapMode(DirectorWrapMode::None);
  director->Play();
  // 20 frames would be 2.5 s; the director stops itself on reaching 2 s, which raises the second
  // stopped event after the one from the explicit Stop above.
  runtime.TickFrames(20, 0.125);
  EXPECT_EQ(director->State(), PlayState::Stopped);
  EXPECT_EQ(director->Time(), 0.0);
  EXPECT_FALSE(director->HasGraph());
  EXPECT_EQ(stopped, 2);
  EXPECT_EQ(log->Count("destroy B"), 1);
}

TEST_F(DirectorTest, StopFromInsideAPassWaitsForTheEndOfThatPass) {
  director->SetAsset(Load("stop_in_pass.json"));
  auto subscription = director->Stopped().Subscribe([&](Unit) { log->Events.push_back("stopped"); });
  // Called during Stopper's own frame. The state and graph are recorded right after Stop returns,
  // to show that the call only leaves a request behind.
  log->OnClipFrame = [&](TimelineDirector& d, const std::string& label) {
    if (label != "Stopper") return;
    d.Stop();
    log->Events.push_back(d.State() == PlayState::Playing && d.HasGraph() ? "still playing" : "stopped early");
  };
  director->Play();
  runtime.Tick(0.25);

  // Both clips start before either gets a frame, and the track's mixer comes after its clips. In
  // the teardown, pauses precede destruction and go only to clips that had started: Later never
  // played, so it is just destroyed. The stopped event comes last, when the graph is gone.
  const std::vector<std::string> expected = {
      "play Stopper", "play Sibling", "frame Stopper", "still playing", "frame Sibling", "mix First Track",
      // the second track is skipped; then the stop runs
      "pause Stopper", "pause Sibling", "destroy Stopper", "destroy Sibling", "destroy mixer", "destroy Later",
      "destroy mixer", "stopped"};
  EXPECT_EQ(log->Events, expected);
  EXPECT_EQ(director->State(), PlayState::Stopped);
  EXPECT_FALSE(director->HasGraph());
}

TEST_F(DirectorTest, SeeksAndAssetChangesFromInsideAPassApplyAfterIt) {
  director->SetAsset(Load("stop_in_pass.json"));
  double seenDuringPass = -1;
  log->OnClipFrame = [&](TimelineDirector& d, const std::string& label) {
    // The time check keeps a pass at the new position from seeking again and overwriting the time
    // seen in the first one.
    if (label != "Sibling" || d.Time() > 1) return;
    d.SetTime(1.5);
    seenDuringPass = d.Time();
  };
  director->Play();
  runtime.Tick(0.25);
  EXPECT_EQ(seenDuringPass, 0.25);
  EXPECT_EQ(director->Time(), 1.5);
  // Unlike a stop, a waiting seek does not cut the pass short: the second track is still mixed.
  EXPECT_EQ(log->Count("mix Second Track"), 1);

  // A new asset from inside a pass: the old graph goes after the pass, not under it.
  auto other = Load("weights.json");
  log->Events.clear();
  log->OnClipFrame = [&](TimelineDirector& d, const std::string& label) {
    if (label == "Later") d.SetAsset(other);
  };
  runtime.Tick(0.25);
  EXPECT_EQ(director->Asset(), other);
  EXPECT_EQ(director->State(), PlayState::Stopped);
  const auto mixed = std::find(log->Events.begin(), log->Events.end(), "mix Second Track");
  const auto destroyed = std::find(log->Events.begin(), log->Events.end(), "destroy Later");
  // A missing "mix" event gives end() and fails here, but a missing "destroy" event would also be
  // end() and pass, hence the check after it.
  EXPECT_LT(mixed, destroyed);
  EXPECT_NE(destroyed, log->Events.end());
}

// short_clip.json: "Short" lies at [1.0, 1.1). Whatever the frame length, it acts exactly once,
// also when one frame steps over it whole.
TEST_F(DirectorTest, AShortClipThatAFrameSkipsOverStillReachesFullWeightOnce) {
  // The first two steps land inside the 0.1 s clip. The others jump it: 0.4 goes from 0.8 to 1.2
  // and 0.95 goes from 0.95 to 1.9.
  for (double dt : {0.02, 0.05, 0.4, 0.95}) {
    SCOPED_TRACE(dt);
    log->Events.clear();
    log->Rows.clear();
    director->SetAsset(Load("short_clip.json"));
    director->Play();
    // The extra frame makes up for the truncation, so the run covers about 3.5 s or more: 0.95
    // gives 3 + 1 = 4 frames, 3.8 s.
    runtime.TickFrames(int(3.5 / dt) + 1, dt);
    EXPECT_EQ(log->Count("act Short"), 1);
    EXPECT_EQ(log->Count("play Short"), 1);
    // A frame longer than the clip can meet it only once; shorter ones may give it several frames.
    if (dt > 0.1) {
      EXPECT_EQ(log->Count("frame Short"), 1);
    }
    EXPECT_EQ(log->Count("pause Short"), 1);
    EXPECT_EQ(log->Count("act Long"), 1);
    director->Stop();
  }

  // The skipped clip is at full weight in the frame that passes it and at 0 in the next.
  log->Rows.clear();
  director->SetAsset(Load("short_clip.json"));
  director->Play();
  runtime.TickFrames(4, 0.4);
  const auto rows = log->RowsOf("Control Track");
  ASSERT_EQ(rows.size(), 4u);
  // The third frame is the one that crosses [1.0, 1.1). 0.4 has no exact binary form, so the time
  // is compared with a tolerance.
  EXPECT_NEAR(rows[2].Time, 1.2, 1e-9);
  EXPECT_EQ(rows[2].Weights[0], 1.0f);
  EXPECT_EQ(rows[3].Weights[0], 0.0f);
}

TEST_F(DirectorTest, ASeekOverAShortClipDoesNotFireIt) {
  director->SetAsset(Load("short_clip.json"));
  director->SetUpdateMode(DirectorUpdateMode::Manual);
  director->SetTime(0.5);
  director->Evaluate();
  // This jump crosses the same range that playback would catch up on; a seek must not count as
  // having passed through it.
  director->SetTime(1.5);
  director->Evaluate();
  EXPECT_EQ(log->Count("act Short"), 0);
  EXPECT_EQ(log->Count("play Short"), 0);  // evaluation passes never start clips
}

TEST_F(DirectorTest, TransportRaisesItsEventsAndPauseKeepsTheGraphAndTheTime) {
  director->SetAsset(Load("weights.json"));
  std::vector<std::string> events;
  auto played = director->Played().Subscribe([&](Unit) { events.push_back("played"); });
  auto paused = director->Paused().Subscribe([&](Unit) { events.push_back("paused"); });
  auto stopped = director->Stopped().Subscribe([&](Unit) { events.push_back("stopped"); });

  director->Play();
  EXPECT_TRUE(director->HasGraph());  // built by Play, not evaluated yet
  EXPECT_TRUE(log->Rows.empty());
  runtime.TickFrames(4, 0.125);
  EXPECT_EQ(director->Time(), 0.5);

  director->Pause();
  EXPECT_EQ(log->Count("pause A"), 1);
  EXPECT_EQ(log->Count("pause C"), 1);
  EXPECT_EQ(log->Count("pause B"), 0);  // never started
  runtime.TickFrames(8, 0.125);
  EXPECT_EQ(director->Time(), 0.5);
  EXPECT_TRUE(director->HasGraph());

  director->Resume();
  // The pause lasted 8 · 0.125 = 1 s of ticks. Counting it would give 1.625 instead of 0.625.
  runtime.Tick(0.125);  // measured from the resume, not across the pause
  EXPECT_EQ(director->Time(), 0.625);
  // Resuming starts the clip again, so A has one play for each start and the events list a second
  // "played".
  EXPECT_EQ(log->Count("play A"), 2);

  director->Stop();
  // Stopping a stopped director raises nothing, so the list below has a single "stopped".
  director->Stop();
  EXPECT_EQ(director->Time(), 0.0);
  EXPECT_EQ(events, (std::vector<std::string>{"played", "paused", "played", "stopped"}));
}

TEST_F(DirectorTest, TimeIsClampedAndSpeedScalesTheClock) {
  director->SetAsset(Load("weights.json"));
  director->SetTime(-3);
  EXPECT_EQ(director->Time(), 0.0);
  director->SetTime(50);
  EXPECT_EQ(director->Time(), 2.0);
  // NaN compares false with both bounds and would slip through a plain clamp; it has to come out
  // as 0.
  director->SetTime(std::nan(""));
  EXPECT_EQ(director->Time(), 0.0);

  director->SetSpeed(2);
  director->Play();
  runtime.TickFrames(2, 0.125);
  // Two frames of 0.125 s at double speed: 2 · 0.125 · 2 = 0.5.
  EXPECT_EQ(director->Time(), 0.5);
}

TEST_F(DirectorTest, PlayWithoutAnAssetIsAnErrorAndNothingRuns) {
  TestSupport::LogCapture capture;
  director->Play();
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "without a timeline asset"));
  EXPECT_EQ(director->State(), PlayState::Stopped);
  runtime.Tick(0.1);
}

TEST_F(DirectorTest, EditsToAPlayingAssetRebuildTheGraphBeforeTheNextPass) {
  auto asset = Load("weights.json");
  director->SetAsset(asset);
  director->Play();
  runtime.TickFrames(2, 0.125);
  // The edits go to the asset alone, with no call on the director, which has to notice them by
  // itself at the next tick.
  asset->EditTrack(0).Clips[0].EaseIn = 0;  // A now at full weight from its start
  asset->RemoveTrack(1);
  runtime.Tick(0.125);
  EXPECT_EQ(log->Count("destroy C"), 1);
  const auto& last = log->Rows.back();
  EXPECT_EQ(last.Track, "Blend Track");
  EXPECT_EQ(last.Weights[0], 1.0f);
  // Both rows come from the two frames before the edit; the removed track gets none in the third.
  EXPECT_EQ(log->RowsOf("Plain Track").size(), 2u);
}

TEST_F(DirectorTest, ExposedReferencesResolveThroughTheDirectorThenTheirDefault) {
  auto asset = std::make_shared<TimelineAsset>("refs", &registry);
  asset->AddTrack("Probe", "Camera Track");
  auto clip = std::make_shared<ProbeClip>();
  clip->Label = "Cam";
  clip->Log = log;
  clip->Target.Id = "mainCamera";
  auto fallback = GameObject::Create("Fallback");
  clip->Target.Default = fallback;
  asset->AddClip(0, 0, 1, clip);

  auto camera = GameObject::Create("Camera");
  director->SetReferenceValue("mainCamera", camera);
  director->SetAsset(asset);
  director->Play();
  // Read without a tick after Play, so references are resolved while the graph is being built.
  // That is why each change below is followed by a stop and a new Play.
  EXPECT_EQ(log->Resolved["Cam"], camera);

  director->Stop();
  director->ClearReferenceValue("mainCamera");
  director->Play();
  EXPECT_EQ(log->Resolved["Cam"], fallback);

  director->Stop();
  // The clip still names this default, but a destroyed object must resolve to null and not to a
  // dead one.
  GameObject::DestroyImmediate(fallback);
  director->Play();
  EXPECT_EQ(log->Resolved["Cam"], nullptr);
}

TEST_F(DirectorTest, BindingsAreByOutputNameAndHeldWeakly) {
  auto target = GameObject::Create("Target");
  director->SetBinding("Blend Track", target);
  EXPECT_EQ(director->Binding("Blend Track").Object(), target);
  EXPECT_FALSE(director->Binding("Plain Track").IsBound());
  GameObject::DestroyImmediate(target);
  // The local handle still exists here; destroying the object is what unbinds it.
  EXPECT_FALSE(director->Binding("Blend Track").IsBound());

  auto holder = GameObject::Create("Holder");
  auto component = holder->AddComponent<TimelineDirector>();
  director->SetBinding("Plain Track", Ref<Component>(component));
  EXPECT_EQ(director->Binding("Plain Track").As<TimelineDirector>(), component);
  director->ClearBinding("Plain Track");
  EXPECT_FALSE(director->Binding("Plain Track").IsBound());
}

}  // namespace

namespace {

TEST_F(DirectorTest, TheAudioClockWithoutAMixerFollowsUnscaledTimeAndSaysSo) {
  // With a mixer present the director would follow its clock, and the fallback would not be
  // reached.
  ASSERT_EQ(AudioMixer::Current(), nullptr);
  TestSupport::LogCapture capture;
  director->SetAsset(Load("weights.json"));
  director->SetUpdateMode(DirectorUpdateMode::DspClock);
  runtime.SetTimeScale(0.5);
  director->Play();
  runtime.TickFrames(4, 0.125);
  // 4 · 0.125 s unscaled; following the halved game time would give 0.25. The warning comes once,
  // not once per frame.
  EXPECT_EQ(director->Time(), 0.5);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "no audio mixer"));
}

}  // namespace

namespace {

TEST_F(DirectorTest, ADirectorDestroyedFromInsideItsPassLetsTheGraphGoAfterIt) {
  director->SetAsset(Load("stop_in_pass.json"));
  log->OnClipFrame = [&](TimelineDirector& d, const std::string& label) {
    if (label == "Stopper") GameObject::DestroyImmediate(d.OwnerRef());
  };
  std::weak_ptr<TimelineDirector> weak = director;
  director->Play();
  // Without this the test's own reference would keep the director alive and the expiry check below
  // could not hold.
  director.reset();  // only the object holds it now
  runtime.Tick(0.25);
  EXPECT_TRUE(weak.expired());
  // As with a stop, the current track finishes its mix and the next is skipped, but the graph is
  // still torn down: Later is destroyed without having played.
  EXPECT_EQ(log->Count("mix First Track"), 1);
  EXPECT_EQ(log->Count("mix Second Track"), 0);
  EXPECT_EQ(log->Count("destroy Later"), 1);
}

TEST_F(DirectorTest, AThrowingMixerIsLoggedAndTheOtherTracksRunOn) {
  struct ThrowingMixer : TrackMixer {
    void ProcessFrame(const MixerFrame&) override { throw std::runtime_error("mixer fault"); }
  };
  TrackType thrower;
  thrower.Kind = "Thrower";
  // Clips are borrowed from the probe type, so the throwing mixer is what sets this track apart.
  thrower.NewClip = [this] { return ProbeTrackType(log).NewClip(); };
  thrower.CreateMixer = [](TimelineDirector&, const TimelineTrack&) { return std::make_unique<ThrowingMixer>(); };
  registry.Register(thrower);
  auto asset = std::make_shared<TimelineAsset>("faulty", &registry);
  // The broken track is added first, so an exception that escaped its mixer would keep the sound
  // track from running.
  asset->AddTrack("Thrower", "Broken Track");
  asset->AddTrack("Probe", "Sound Track");
  asset->AddClip(0, 0, 1);
  asset->AddClip(1, 0, 1);

  TestSupport::LogCapture capture;
  director->SetAsset(asset);
  director->Play();
  runtime.TickFrames(3, 0.1);
  // One mix for each of the three frames: the fault neither stops the director nor costs the other
  // track a frame.
  EXPECT_EQ(log->Count("mix Sound Track"), 3);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "track 'Broken Track': mixer fault"));
}

}  // namespace
