/*
 * Drives a VideoPlayer through short generated clips whose frames show their own number, and
 * checks that the reported frame, the picture and the clock agree. Decoding goes at its own pace,
 * so a test first pumps ticks of zero length until the decoder has caught up and then ticks a
 * fixed step. Clip time therefore grows by step times speed, and expected frames can be worked out
 * by hand. Arriving frames are recorded by the subscriber that MakePlayer installs, so it has to
 * be in place before a player prepares or plays.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/kernel/Runtime.h"
#include "engine/video/VideoPlayer.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

using namespace Engine;
using namespace VideoTests;

namespace {

constexpr double Dt = 1.0 / 60.0;

class Player : public ::testing::Test {
 protected:
  // Encoding runs an external tool, so the clips are made once and shared; tests must leave them
  // unchanged. At 30 fps counter.mp4 has 2.0 * 30 = 60 frames and a tone, while short.mp4 has 0.5
  // * 30 = 15 frames and no sound.
  static void SetUpTestSuite() {
    folder = new TempFolder();
    counter = MakeCounterClip(*folder, "counter.mp4", 2.0);
    shortClip = MakeCounterClip(*folder, "short.mp4", 0.5, false);
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }

  // Gives the player a source but does not ask it to prepare, so the first frame is recorded too.
  // The handler writes to the fixture through `this`: players made in one test share the same two
  // lists.
  Ref<VideoPlayer> MakePlayer(const std::filesystem::path& file, VideoAudioOutputMode audio = VideoAudioOutputMode::None) {
    auto object = GameObject::Create("video");
    auto player = object->AddComponent<VideoPlayer>();
    player->SetSource(VideoSource::Url);
    player->SetUrl(file.string());
    player->SetAudioOutputMode(audio);
    player->FrameReady().Subscribe([this](const VideoFrameReady& e) {
      shown.push_back(e.Frame);
      pictures.push_back(ReadCounter(e.Player->FrameImage()));
    });
    return player;
  }

  // One frame of dt, once the decoder has what that frame needs.
  void Step(VideoPlayer& player, double dt = Dt) {
    // Waits for the clip time this tick will use plus one video frame: 0.0167 + 0.0333 = 0.05 s at
    // the default step and speed 1. Without the wait the result would depend on the decoder's
    // speed. A failure here ends this function but not the test that called it.
    ASSERT_TRUE(PumpUntilDecoded(runtime, player, dt * player.PlaybackSpeed() + 1.0 / 30));
    runtime.Tick(dt);
  }

  void Prepared(VideoPlayer& player) {
    player.Prepare();
    ASSERT_TRUE(PumpUntil(runtime, [&] { return player.IsPrepared(); }));
  }

  static inline TempFolder* folder = nullptr;
  static inline std::filesystem::path counter, shortClip;
  Runtime runtime;
  std::vector<std::int64_t> shown;
  // Numbers read from the pixels, index for index with `shown`; comparing the two catches a right
  // number announced with a wrong picture.
  std::vector<int> pictures;
};

TEST_F(Player, PlaysNothingOnCreationAndPreparesOnce) {
  auto player = MakePlayer(counter);
  int completed = 0;
  player->PrepareCompleted().Subscribe([&](VideoPlayer*) { ++completed; });
  runtime.TickFrames(3);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_FALSE(player->IsPreparing());

  Prepared(*player);
  player->Prepare();
  runtime.TickFrames(10);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->Frame(), 0) << "a prepared player shows its first frame and waits";
  EXPECT_DOUBLE_EQ(player->Time(), 0.0);
  EXPECT_EQ(player->FrameCount(), 60);
  EXPECT_DOUBLE_EQ(player->FrameRate(), 30.0);
  EXPECT_NEAR(player->Length(), 2.0, 1e-9);
  EXPECT_EQ(player->AudioTrackCount(), 1);
}

TEST_F(Player, FramesArriveInOrderAtTheirTimes) {
  auto player = MakePlayer(counter);
  int ends = 0;
  player->LoopPointReached().Subscribe([&](VideoPlayer*) { ++ends; });
  player->Play();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); }));
  ASSERT_EQ(player->Frame(), 0);
  for (int i = 0; i < 130 && player->IsPlaying(); ++i) {
    // After 33 ticks the time is 0.55 s, and 0.55 * 30 = 16.5 means frame 16. The 1e-6 below is
    // for sums of 1/60 that fall just short of a whole frame. The cap of 59 is needed at the end,
    // where 2.0 * 30 gives 60.
    Step(*player);
    // The frame shown is the last one starting at or before the player's time.
    EXPECT_EQ(player->Frame(), std::min<std::int64_t>(59, std::int64_t(std::floor(player->Time() * 30 + 1e-6))))
        << "at " << player->Time();
  }
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(ends, 1);
  EXPECT_NEAR(player->Time(), 2.0, 1e-9);
  // Sixty events over about 120 ticks: a frame held for a second tick is not announced again.
  ASSERT_EQ(shown.size(), 60u);
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(shown[i], i);
    EXPECT_EQ(pictures[i], i);
  }
  EXPECT_EQ(player->SkippedFrames(), 0);
}

TEST_F(Player, PlayThenPauseAtOnceShowsTheFirstFrameAndHolds) {
  auto player = MakePlayer(counter);
  // Both calls come before preparing has finished, so the pause has to be remembered until then
  // without cancelling the preparation.
  player->Play();
  player->Pause();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); }));
  runtime.TickFrames(30, Dt);
  EXPECT_TRUE(player->IsPaused());
  EXPECT_EQ(player->Frame(), 0);
  EXPECT_EQ(ReadCounter(player->FrameImage()), 0);
  EXPECT_DOUBLE_EQ(player->Time(), 0.0);

  player->Play();
  for (int i = 0; i < 30; ++i) Step(*player);
  EXPECT_NEAR(player->Time(), 0.5, 1e-9);
  EXPECT_EQ(player->Frame(), 15);
}

TEST_F(Player, SeeksLandOnTheRightFramePausedAndPlaying) {
  auto player = MakePlayer(counter);
  Prepared(*player);
  struct Case {
    double seconds;
    std::int64_t frame;  // -1: seek by time
    std::int64_t expected;
  };
  // By time, the frame is floor(seconds * 30): 1.23 gives 36.9, so 36. Targets past the end, 9.0 s
  // and frame 400, land on 59. The order jumps back as well as forward, and 59 comes up twice in a
  // row, so a seek to the frame already shown must still deliver it.
  for (const Case c : {Case{1.23, -1, 36}, Case{0.2, -1, 6}, Case{1.0, -1, 30}, Case{9.0, -1, 59}, Case{0, 17, 17},
                       Case{0, 59, 59}, Case{0, 400, 59}, Case{0, 0, 0}}) {
    if (c.frame >= 0) player->SetFrame(c.frame);
    else player->SetTime(c.seconds);
    // Counted after the request, so the seek must be answered by a frame delivered in a later
    // tick.
    const std::size_t before = shown.size();
    ASSERT_TRUE(PumpUntil(runtime, [&] { return shown.size() > before; })) << c.seconds << " / " << c.frame;
    runtime.TickFrames(3, Dt);
    EXPECT_EQ(player->Frame(), c.expected);
    EXPECT_EQ(ReadCounter(player->FrameImage()), c.expected);
  }

  // Playing on from a seek.
  player->SetTime(1.0);
  player->Play();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return player->Frame() == 30; }));
  for (int i = 0; i < 10; ++i) Step(*player);
  EXPECT_NEAR(player->Time(), 1.0 + 10 * Dt, 1e-9);
  EXPECT_EQ(player->Frame(), 35);
  EXPECT_EQ(pictures.back(), 35);
}

TEST_F(Player, PlaysAVideoClipAsset) {
  std::string error;
  auto clip = VideoClip::Probe(shortClip.string(), error);
  ASSERT_TRUE(clip) << error;
  auto player = MakePlayer(counter);
  // MakePlayer has set the URL of the 60-frame clip; the count of 15 below shows that the source
  // setting decides which of the two is played.
  player->SetSource(VideoSource::VideoClip);
  player->SetClip(clip);
  player->Play();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); }));
  EXPECT_EQ(player->FrameCount(), 15);
  for (int i = 0; i < 40 && player->IsPlaying(); ++i) Step(*player);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->Frame(), 14);
  EXPECT_EQ(shown.size(), 15u);

  // A clip source without a clip is an error, not a silent nothing.
  std::vector<std::string> errors;
  player->ErrorReceived().Subscribe([&](const VideoPlayerError& e) { errors.push_back(e.Message); });
  player->SetClip(nullptr);
  player->Play();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return !errors.empty(); }));
  EXPECT_NE(errors[0].find("no video file"), std::string::npos) << errors[0];
}

TEST_F(Player, ATimeSetBeforePreparingIsWhereItStarts) {
  auto player = MakePlayer(counter);
  player->SetTime(0.75);
  Prepared(*player);
  EXPECT_EQ(player->Frame(), 22);
  // 0.75 * 30 = 22.5 gives frame 22. Showing frame 0 first and seeking afterwards would add an
  // entry.
  EXPECT_EQ(shown, std::vector<std::int64_t>{22});
}

TEST_F(Player, LoopsAroundAndAnnouncesEachLap) {
  auto player = MakePlayer(shortClip);  // 15 frames, 0.5 s
  player->SetLooping(true);
  int laps = 0;
  player->LoopPointReached().Subscribe([&](VideoPlayer*) { ++laps; });
  player->Play();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); }));
  for (int i = 0; i < 75; ++i) Step(*player);  // 1.25 s
  EXPECT_TRUE(player->IsPlaying());
  // 1.25 s is two laps of 0.5 s with 0.25 s left over, and 0.25 * 30 = 7.5 gives frame 7.
  EXPECT_EQ(laps, 2);
  EXPECT_NEAR(player->Time(), 0.25, 1e-6);
  EXPECT_EQ(player->Frame(), 7);
  std::vector<std::int64_t> expected;
  for (int lap = 0; lap < 2; ++lap)
    for (int f = 0; f < 15; ++f) expected.push_back(f);
  for (int f = 0; f <= 7; ++f) expected.push_back(f);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(std::vector<std::int64_t>(pictures.begin(), pictures.end()), expected);
}

TEST_F(Player, LoopingTurnedOnAfterTheLastFrameWasDecodedStillLoops) {
  auto player = MakePlayer(shortClip);
  int laps = 0;
  player->LoopPointReached().Subscribe([&](VideoPlayer*) { ++laps; });
  player->Play();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); }));
  for (int i = 0; i < 20; ++i) Step(*player);
  // Ten seconds lie far beyond the 0.5 s clip, so this holds once the decoder has nothing left to
  // read. Looping is turned on after that, too late for the decoder to have gone round while
  // reading.
  ASSERT_TRUE(PumpUntilDecoded(runtime, *player, 10.0)) << "the decoder reached the end";
  player->SetLooping(true);
  for (int i = 0; i < 20; ++i) Step(*player);  // to 40/60 s: past the end of the first lap
  EXPECT_EQ(laps, 1);
  EXPECT_TRUE(player->IsPlaying());
  // 40 / 60 - 0.5 = 0.1667 s into the second lap, times 30 is frame 5.
  EXPECT_EQ(player->Frame(), 5);
  EXPECT_EQ(pictures.back(), 5);
}

TEST_F(Player, PlaybackSpeedScalesTheClock) {
  struct Case {
    double speed;
    int ticks;
    double time;
    std::int64_t frame;
  };
  // Clip time is ticks / 60 * speed: 30 ticks at 2.0 give 1.0 s, 60 ticks at 0.5 give 0.5 s. Speed
  // 0 holds the first frame without a pause.
  for (const Case c : {Case{2.0, 30, 1.0, 30}, Case{0.5, 60, 0.5, 15}, Case{0.0, 20, 0.0, 0}}) {
    auto player = MakePlayer(counter);
    player->SetPlaybackSpeed(c.speed);
    player->Play();
    ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); }));
    for (int i = 0; i < c.ticks; ++i) Step(*player);
    EXPECT_NEAR(player->Time(), c.time, 1e-9) << c.speed;
    EXPECT_EQ(player->Frame(), c.frame) << c.speed;
    EXPECT_EQ(ReadCounter(player->FrameImage()), c.frame) << c.speed;
    GameObject::DestroyImmediate(player->OwnerRef());
  }
}

TEST_F(Player, LateFramesAreSkippedOnlyWhenAllowed) {
  // Frames of 0.1 s on a 30 fps video: three video frames per engine frame.
  for (const bool skip : {true, false}) {
    shown.clear();
    auto player = MakePlayer(counter);
    player->skipOnDrop = skip;
    player->Play();
    ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); }));
    for (int i = 0; i < 10; ++i) Step(*player, 0.1);
    if (skip) {
      // The clock keeps pace: 10 * 0.1 = 1.0 s, frame 30. Eleven pictures are shown, the first
      // frame and then one per tick, and frames passed over in between count as skipped.
      EXPECT_NEAR(player->Time(), 1.0, 1e-9);
      EXPECT_EQ(player->Frame(), 30);
      EXPECT_GT(player->SkippedFrames(), 0);
      EXPECT_EQ(shown.size(), 11u);
    } else {
      // Every frame is shown, one per engine frame, and the clock waits for them.
      EXPECT_EQ(player->SkippedFrames(), 0);
      ASSERT_EQ(shown.size(), 11u);
      for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], std::int64_t(i));
      // The ten ticks end on frame 10, so the clock stands near 10 / 30 = 0.33 s although 1.0 s
      // was ticked.
      EXPECT_EQ(player->Frame(), std::int64_t(std::floor(player->Time() * 30 + 1e-6)));
    }
    GameObject::DestroyImmediate(player->OwnerRef());
  }
}

TEST_F(Player, FollowsAnExternalReferenceTime) {
  auto player = MakePlayer(counter);
  player->SetTimeReference(VideoTimeReference::External);
  Prepared(*player);
  player->Play();
  // A director's time moving on, then jumping back and forward.
  struct Case {
    double reference;
    std::int64_t frame;
  };
  for (const Case c : {Case{0.1, 3}, Case{0.15, 4}, Case{0.3, 9}, Case{1.5, 45}, Case{0.5, 15}, Case{0.52, 15}}) {
    player->SetExternalReferenceTime(c.reference);
    ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsDecodedAhead(0) && player->Frame() == c.frame; }))
        << c.reference << " shows " << player->Frame();
    // This tick must not add its own 1/60 s, since the reference alone sets the time. For 0.52 the
    // frame is still 15 and the wait above can end at once, so this is also where the player gets
    // to take up the new time.
    runtime.Tick(Dt);
    EXPECT_NEAR(player->Time(), c.reference, 1e-9);
    EXPECT_EQ(ReadCounter(player->FrameImage()), c.frame);
  }
}

TEST_F(Player, StopReleasesTheDecoder) {
  auto player = MakePlayer(counter);
  player->Play();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); }));
  for (int i = 0; i < 10; ++i) Step(*player);
  player->Stop();
  EXPECT_FALSE(player->IsPrepared());
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_DOUBLE_EQ(player->Time(), 0.0);
  EXPECT_EQ(player->Frame(), -1);
  EXPECT_EQ(player->QueuedFrames(), 0u);
  player->Play();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); }));
  EXPECT_EQ(player->Frame(), 0);
}

TEST_F(Player, FilesThatDoNotPlayReportAnError) {
  TestSupport::LogCapture log;
  const auto garbage = *folder / "garbage.mp4";
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before a player opens it.
  std::ofstream(garbage, std::ios::binary) << std::string(2000, 'x');
  struct Case {
    std::string url;
    std::string reason;
  };
  for (const Case& c : {Case{garbage.string(), "cannot open"}, Case{(*folder / "none.mp4").string(), "file not found"},
                        Case{"https://example.com/clip.mp4", "only local files"}, Case{"", "no video file"}}) {
    auto object = GameObject::Create("broken");
    auto player = object->AddComponent<VideoPlayer>();
    player->SetSource(VideoSource::Url);
    player->SetUrl(c.url);
    std::vector<std::string> errors;
    bool completed = false;
    // The handlers hold references to locals of this loop pass, which is why the object is
    // destroyed before the pass ends.
    player->ErrorReceived().Subscribe([&](const VideoPlayerError& e) {
      EXPECT_EQ(e.Player, player.get());
      errors.push_back(e.Message);
    });
    player->PrepareCompleted().Subscribe([&](VideoPlayer*) { completed = true; });
    player->Play();
    ASSERT_TRUE(PumpUntil(runtime, [&] { return !errors.empty(); })) << c.url;
    runtime.TickFrames(5);
    ASSERT_EQ(errors.size(), 1u) << c.url;
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    EXPECT_FALSE(completed);
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason)) << c.url;
    GameObject::DestroyImmediate(object);
  }
}

TEST_F(Player, SoundStaysWithThePicture) {
  auto mixer = AudioMixer::CreateGameMixer();
  NullAudioOutput output(*mixer);
  auto player = MakePlayer(counter, VideoAudioOutputMode::Direct);
  player->Play();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); }));
  const std::int64_t framesPerTick = 800;  // 1/60 s at 48 kHz
  std::vector<float> heard;
  // Moves picture and sound on by the same amount, one tick and then the 800 sample frames it
  // lasts, so their times can be compared.
  auto listen = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) {
      Step(*player);
      AudioSource* source = player->ActiveAudioSource();
      ASSERT_NE(source, nullptr);
      if (player->IsPlaying()) {
        EXPECT_NEAR(source->Time(), player->Time(), 1.0 / 30) << "at " << player->Time();
      }
      auto block = output.Pull(framesPerTick);
      heard.insert(heard.end(), block.begin(), block.end());
    }
  };
  listen(30);
  ASSERT_EQ(player->ActiveAudioSource()->OutputGroup(), mixer->FindGroup("Video"));
  // Root mean square level over a range of ticks counted from the last clear of `heard`. The 2
  // stands for two interleaved channels: rms(5, 30) covers samples 8000 up to 48000. The range is
  // cut to what was heard, and an empty one gives 0.
  auto rms = [&](std::size_t fromTick, std::size_t toTick) {
    double sum = 0;
    const std::size_t from = fromTick * framesPerTick * 2, to = std::min(heard.size(), toTick * framesPerTick * 2);
    for (std::size_t i = from; i < to; ++i) sum += double(heard[i]) * heard[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
  };
  EXPECT_GT(rms(5, 30), 0.05) << "the tone is heard";

  player->Pause();
  heard.clear();
  listen(10);
  EXPECT_LT(rms(2, 10), 1e-4) << "paused: silent";

  player->SetTime(1.2);
  player->Play();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return player->Frame() == 36; }));
  heard.clear();
  listen(20);
  EXPECT_GT(rms(5, 20), 0.05);
  EXPECT_NEAR(player->ActiveAudioSource()->Time(), player->Time(), 1.0 / 30);

  // Round the loop point: the sound starts over with the picture.
  player->SetLooping(true);
  int laps = 0;
  player->LoopPointReached().Subscribe([&](VideoPlayer*) { ++laps; });
  // The 20 ticks from 1.2 s led to 1.533 s; 60 more make 2.533 s, which passes the 2.0 s end once.
  listen(60);
  EXPECT_EQ(laps, 1);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_NEAR(player->ActiveAudioSource()->Time(), player->Time(), 1.0 / 30);
}

TEST_F(Player, SoundGoesToTheGivenAudioSource) {
  auto mixer = AudioMixer::CreateGameMixer();
  NullAudioOutput output(*mixer);
  auto speaker = GameObject::Create("speaker")->AddComponent<AudioSource>();
  auto player = MakePlayer(counter, VideoAudioOutputMode::AudioSource);
  player->SetTargetAudioSource(0, speaker);
  player->Play();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); }));
  for (int i = 0; i < 20; ++i) {
    Step(*player);
    output.Pull(800);
  }
  EXPECT_EQ(player->ActiveAudioSource(), speaker.get());
  EXPECT_TRUE(speaker->IsPlaying());
  EXPECT_NEAR(speaker->Time(), player->Time(), 1.0 / 30);

  // At another speed there is no sound (no time stretching), and it comes back at speed 1.
  player->SetPlaybackSpeed(2);
  Step(*player);
  EXPECT_FALSE(speaker->IsPlaying());
  player->SetPlaybackSpeed(1);
  Step(*player);
  EXPECT_TRUE(speaker->IsPlaying());
  // The clock went from 0.333 s by 2/60 and then 1/60 to 0.383 s. Sound resumed at 0.333 s would
  // be 0.05 s behind, more than the 0.033 s allowed, so it has to be brought up to the picture.
  EXPECT_NEAR(speaker->Time(), player->Time(), 1.0 / 30);
}

}  // namespace
