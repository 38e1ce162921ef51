/*
 * Checks how a single source behaves over time: playing, pausing, seeking, looping, one-shots, and
 * what ends its sound. Each test pulls an exact number of frames through the null output, so
 * positions can be checked to the frame. Many use a ramp clip whose sample values tell their own
 * position, and others use constant levels, where sums and gains can be read directly.
 * Deactivation, destruction, cloning and changes of group are covered through the same fixture.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Engine;
using namespace AudioTests;

namespace {

// Frame i of the ramp holds i / 1000 on the left and -i / 1000 on the right, so a frame of
// output tells where in the clip it came from.
std::shared_ptr<AudioClip> Ramp(int frames) {
  // A long ramp goes far beyond 1.0: frame 24000 holds 24. The seek test relies on such values
  // coming through the mixer unclipped.
  std::vector<float> samples(std::size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    samples[2 * i] = float(i) / 1000.0f;
    samples[2 * i + 1] = -float(i) / 1000.0f;
  }
  return AudioClip::FromSamples("ramp", std::move(samples));
}

// The source plays through SFX with parameters untouched, so what is pulled is the clip times the
// source's volume unless a test changes more.
class Sources : public ::testing::Test {
 protected:
  Runtime runtime;
  std::unique_ptr<AudioMixer> mixer = AudioMixer::CreateGameMixer();
  NullAudioOutput output{*mixer};
  Ref<GameObject> object = GameObject::Create("AudioSource");
  Ref<AudioSource> source = object->AddComponent<AudioSource>();

  void SetUp() override { source->SetOutputGroup(mixer->FindGroup("SFX")); }
  float LeftAt(const std::vector<float>& buffer, std::size_t frame) { return buffer[2 * frame]; }
};

TEST_F(Sources, OneShotsCountAsPlayingUntilTheyEnd) {
  EXPECT_FALSE(source->IsPlaying());
  source->PlayOneShot(AudioClip::FromSamples("hit", Constant(0.5f, 4800)));
  EXPECT_TRUE(source->IsPlaying());
  // One frame short of the end, so the single frame pulled next has to be the one that finishes
  // it.
  output.Pull(4799);
  EXPECT_TRUE(source->IsPlaying());
  output.Pull(1);
  EXPECT_FALSE(source->IsPlaying());

  // Two overlapping one-shots add up, and the source plays until the longer one ends.
  source->SetVolume(0.5f);
  source->PlayOneShot(AudioClip::FromSamples("a", Constant(0.5f, 100)));
  source->PlayOneShot(AudioClip::FromSamples("b", Constant(0.25f, 200)), 2.0f);
  const auto mixed = output.Pull(150);
  // The second clip's scale of 2 lifts its 0.25 to 0.5, so it is not held to 1. Both then go
  // through the source's volume: 0.5 together, and 0.25 at frame 120, when the first has ended.
  EXPECT_FLOAT_EQ(LeftAt(mixed, 0), 0.5f * (0.5f + 0.5f));
  EXPECT_FLOAT_EQ(LeftAt(mixed, 120), 0.5f * 0.5f);
  EXPECT_TRUE(source->IsPlaying());
  output.Pull(50);
  EXPECT_FALSE(source->IsPlaying());
  runtime.Tick(0.016);  // finished one-shots are dropped in the update
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(Sources, AOneShotKeepsTheSourcePlayingAfterItsClipStops) {
  source->SetClip(Ramp(100));
  source->Play();
  source->PlayOneShot(AudioClip::FromSamples("long", Constant(0.5f, 1000)));
  output.Pull(500);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->Time(), 0.0);  // the clip itself has ended
  output.Pull(500);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(Sources, LoopWrapsAndStopSilences) {
  source->SetClip(Ramp(1000));
  source->SetLoop(true);
  source->Play();
  // Two full passes and 500 frames of a third, so frame 2100 is frame 100 of the clip and the time
  // afterwards is 500 frames.
  const auto looped = output.Pull(2500);
  EXPECT_FLOAT_EQ(LeftAt(looped, 999), 0.999f);
  EXPECT_FLOAT_EQ(LeftAt(looped, 1000), 0.0f);
  EXPECT_FLOAT_EQ(LeftAt(looped, 2100), 0.1f);
  EXPECT_FLOAT_EQ(looped[2 * 2100 + 1], -0.1f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 500 / 48000.0, 1e-9);

  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(Peak(output.Pull(1000)), 0.0);

  // Without the loop the clip plays once; turning the loop off while playing ends it there.
  source->Play();
  // Half the clip is played with the loop still on, leaving frames 500 to 999, so index 499 of the
  // next buffer is the last frame.
  output.Pull(500);
  source->SetLoop(false);
  const auto rest = output.Pull(1000);
  EXPECT_FLOAT_EQ(LeftAt(rest, 499), 0.999f);
  // Peak counts floats, not frames: 1000 is frame 500, the first after the end.
  EXPECT_EQ(Peak(rest, 1000), 0.0);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(Sources, PauseHoldsThePlaceAndPlayRestarts) {
  source->SetClip(Ramp(1000));
  source->Play();
  output.Pull(300);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(source->IsPaused());
  // Pulling while paused gives silence and must not move the place in the clip.
  EXPECT_EQ(Peak(output.Pull(200)), 0.0);
  EXPECT_NEAR(source->Time(), 300 / 48000.0, 1e-9);

  source->UnPause();
  // Continues at frame 300, which holds 0.3. These 10 frames move the place on to 310, hence 0.31
  // below.
  EXPECT_FLOAT_EQ(LeftAt(output.Pull(10), 0), 0.3f);
  source->Pause();
  source->Play();  // resumes a paused clip
  EXPECT_FLOAT_EQ(LeftAt(output.Pull(10), 0), 0.31f);
  source->Play();  // restarts a playing one
  EXPECT_FLOAT_EQ(LeftAt(output.Pull(10), 0), 0.0f);
}

TEST_F(Sources, TimeSetsWherePlayStartsAndPastTheEndStops) {
  source->SetClip(Ramp(48000));
  // A time set while stopped is kept for the next Play: 0.5 s is frame 24000. Set while playing,
  // as below, it moves the sound at once.
  source->SetTime(0.5);
  EXPECT_DOUBLE_EQ(source->Time(), 0.5);
  source->Play();
  EXPECT_FLOAT_EQ(LeftAt(output.Pull(10), 0), 24.0f);
  source->SetTime(0.25);
  EXPECT_FLOAT_EQ(LeftAt(output.Pull(10), 0), 12.0f);

  TestSupport::LogCapture log;
  // The clip is exactly one second long, so 1.0 is the first position with no frame behind it.
  // That stops the source with a warning, not an error.
  source->SetTime(1.0);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "past the end of 'ramp'"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(Peak(output.Pull(100)), 0.0);
}

TEST_F(Sources, VolumeIsClampedToUnitRange) {
  // NaN ends up as silence, not as full volume.
  const std::pair<float, float> cases[] = {
      {0.5f, 0.5f}, {1.5f, 1.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  source->SetClip(AudioClip::FromSamples("dc", Constant(1.0f, 48000)));
  source->Play();
  for (auto [set, expected] : cases) {
    source->SetVolume(set);
    EXPECT_EQ(source->Volume(), expected);
    EXPECT_FLOAT_EQ(float(Peak(output.Pull(64))), expected);
  }
}

TEST_F(Sources, DeactivatingOrDestroyingTheObjectEndsItsSound) {
  source->SetClip(AudioClip::FromSamples("dc", Constant(1.0f, 48000)));
  source->Play();
  // A clip and a one-shot play together, as deactivating has to end both.
  source->PlayOneShot(AudioClip::FromSamples("hit", Constant(1.0f, 48000)));
  object->SetActive(false);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(Peak(output.Pull(64)), 0.0);

  object->SetActive(true);
  source->Play();
  // Both sounds had level 1, so a one-shot that came back with the object would make this 2.
  EXPECT_EQ(Peak(output.Pull(64)), 1.0);
  GameObject::Destroy(object);
  // Silence is required once a frame has passed after Destroy.
  runtime.Tick(0.016);
  EXPECT_EQ(Peak(output.Pull(64)), 0.0);
}

TEST_F(Sources, ClonesKeepLoopAndVolume) {
  RegisterAudioComponents();
  source->SetLoop(true);
  source->SetVolume(0.3f);
  auto copy = Instantiate(object)->GetComponent<AudioSource>();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->Loop());
  EXPECT_FLOAT_EQ(copy->Volume(), 0.3f);
  EXPECT_FALSE(copy->IsPlaying());
}

TEST_F(Sources, PlayWithoutAClipIsReported) {
  TestSupport::LogCapture log;
  source->Play();
  source->PlayOneShot(nullptr);
  EXPECT_FALSE(source->IsPlaying());
  // One warning for each call: Play with no clip set, and a null one-shot.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(Sources, NoGroupPlaysThroughTheCurrentMaster) {
  auto other = GameObject::Create("plain")->AddComponent<AudioSource>();
  other->PlayOneShot(AudioClip::FromSamples("dc", Constant(1.0f, 100)));
  // The master at -6.0206 dB halves the level. SFX is muted, so a source wrongly sent through it
  // would give 0 and not 0.5.
  mixer->SetFloat(AudioMixer::MasterVolume, -6.0206f);
  mixer->SetFloat(AudioMixer::SFXVolume, -80.0f);  // not through a child group
  EXPECT_NEAR(Peak(output.Pull(50)), 0.5, 1e-4);

  // Moving a playing source to another group carries its sound along.
  other->SetOutputGroup(mixer->FindGroup("SFX"));
  // Half of the 100 frames are still to come, so the silence below is due to the muted group and
  // not to the clip having ended.
  EXPECT_EQ(other->OutputGroup(), mixer->FindGroup("SFX"));
  EXPECT_TRUE(other->IsPlaying());
  EXPECT_EQ(Peak(output.Pull(50)), 0.0);
}

}  // namespace
