#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/timeline/AudioTrack.h"
#include "tests/engine/timeline/TimelineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;
using namespace TimelineTests;

namespace {

constexpr double Rate = 48000;
constexpr double Scale = 200000;  // sample value of frame i: i / Scale, so a sample tells its place
constexpr double OneFrame = 1.0 / Rate;

std::shared_ptr<AudioClip> Ramp(int frames) {
  std::vector<float> samples(std::size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) samples[2 * i] = samples[2 * i + 1] = float(i / Scale);
  return AudioClip::FromSamples("ramp", std::move(samples));
}

// audio.json: "BGM Track" plays "ramp" from 0.5 s to 2.5 s with a clip-in of 0.25 s; the
// muted "SFX Track" would play it from 0 s.
class AudioTimeline : public ::testing::Test {
 protected:
  Runtime runtime;
  std::unique_ptr<AudioMixer> mixer = AudioMixer::CreateGameMixer();
  NullAudioOutput output{*mixer};
  std::shared_ptr<AudioClip> ramp = Ramp(int(Rate) * 3);
  Ref<TimelineDirector> director = GameObject::Create("Director")->AddComponent<TimelineDirector>();
  Ref<AudioSource> music = GameObject::Create("BGMAudioSource")->AddComponent<AudioSource>();
  Ref<AudioSource> effects = GameObject::Create("SFXAudioSource")->AddComponent<AudioSource>();
  std::vector<float> lastPull;

  AudioTimeline() {
    std::string error;
    auto asset = LoadTimelineFile(Fixture("audio.json"), &error);
    EXPECT_TRUE(asset) << error;
    director->SetAsset(asset);
    director->SetUpdateMode(DirectorUpdateMode::DspClock);
    director->SetBinding("BGM Track", Ref<Component>(music));
    director->SetBinding("SFX Track", Ref<Component>(effects));
    director->SetAudioClipLookup([this](const std::string& name) {
      return name == "ramp" ? std::shared_ptr<const AudioClip>(ramp) : nullptr;
    });
  }

  // One frame: the output takes `frames` of sound, then the frame loop runs.
  void Frame(int frames = 800) {
    lastPull = output.Pull(frames);
    runtime.Tick(1.0 / 60);
  }
  double ExpectedClipTime() const { return director->Time() - 0.5 + 0.25; }
  // Where in the clip the first frame of the last pull came from.
  double HeardAt() const { return lastPull[0] * Scale / Rate; }
};

TEST_F(AudioTimeline, TheSourcePlaysInStepWithTheDirectorOnTheAudioClock) {
  director->Play();
  bool started = false;
  for (int i = 0; i < 90; ++i) {
    Frame();
    // The director follows the audio clock, frame for frame.
    EXPECT_NEAR(director->Time(), mixer->DspTime(), 1e-9);
    if (director->Time() < 0.5) {
      EXPECT_FALSE(music->IsPlaying()) << director->Time();
      continue;
    }
    ASSERT_TRUE(music->IsPlaying()) << director->Time();
    EXPECT_NEAR(music->Time(), ExpectedClipTime(), 1.5 * OneFrame);
    if (started) {
      EXPECT_NEAR(HeardAt(), ExpectedClipTime() - 800 * OneFrame, 1.5 * OneFrame);
    }
    started = true;
  }
  EXPECT_FALSE(effects->IsPlaying());  // its track is muted

  // A slow frame on the game clock changes nothing: the audio clock sets the pace.
  const double before = director->Time();
  output.Pull(4800);
  runtime.Tick(1.0 / 60);
  EXPECT_NEAR(director->Time(), before + 0.1, 1e-9);
  EXPECT_NEAR(music->Time(), ExpectedClipTime(), 1.5 * OneFrame);
}

TEST_F(AudioTimeline, PauseAndResumeFollowTheDirector) {
  director->Play();
  for (int i = 0; i < 60; ++i) Frame();
  ASSERT_TRUE(music->IsPlaying());

  director->Pause();
  EXPECT_TRUE(music->IsPaused());
  const double heldTime = director->Time();
  const double heldClip = music->Time();
  for (int i = 0; i < 30; ++i) Frame();  // the audio clock runs on meanwhile
  EXPECT_EQ(director->Time(), heldTime);
  EXPECT_EQ(music->Time(), heldClip);

  director->Resume();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FALSE(music->IsPaused());
  EXPECT_NEAR(director->Time(), heldTime + 10 * 800 * OneFrame, 1e-9);
  EXPECT_NEAR(music->Time(), ExpectedClipTime(), 1.5 * OneFrame);

  director->Stop();
  EXPECT_FALSE(music->IsPlaying());
}

TEST_F(AudioTimeline, TheSoundEndsWithItsClipAlsoWhenHeldAtTheEnd) {
  director->Play();
  for (int i = 0; i < 200; ++i) Frame();  // past 2.5 s, the end of the clip and of the timeline
  EXPECT_EQ(director->Time(), 2.5);
  EXPECT_EQ(director->State(), PlayState::Playing);
  EXPECT_FALSE(music->IsPlaying());
}

TEST_F(AudioTimeline, EvaluationsAreSilent) {
  director->SetUpdateMode(DirectorUpdateMode::Manual);
  director->SetTime(1.0);
  director->Evaluate();
  Frame();
  EXPECT_FALSE(music->IsPlaying());

  // Played from a seek, the sound starts at the seek's place.
  director->SetUpdateMode(DirectorUpdateMode::DspClock);
  director->Play();
  Frame();
  ASSERT_TRUE(music->IsPlaying());
  EXPECT_NEAR(music->Time(), ExpectedClipTime(), 1.5 * OneFrame);
}

TEST_F(AudioTimeline, ADriftingSourceIsPutBackInStep) {
  director->SetUpdateMode(DirectorUpdateMode::GameTime);
  director->Play();
  for (int i = 0; i < 40; ++i) runtime.Tick(1.0 / 60);  // game time runs, no sound is pulled
  ASSERT_TRUE(music->IsPlaying());
  for (int i = 0; i < 40; ++i) runtime.Tick(1.0 / 60);
  EXPECT_NEAR(music->Time(), ExpectedClipTime(), 0.1);
}

TEST_F(AudioTimeline, ALoopingClipWrapsAroundItsSound) {
  auto asset = std::make_shared<TimelineAsset>("loop");
  asset->AddTrack("Audio", "BGM Track");
  auto data = std::make_shared<AudioClipAsset>();
  data->Clip = "ramp";
  data->Loop = true;
  asset->AddClip(0, 0, 5, data);
  director->SetAsset(asset);
  director->Play();
  for (int i = 0; i < 210; ++i) Frame();  // 3.5 s into a 3 s sound
  ASSERT_TRUE(music->IsPlaying());
  EXPECT_NEAR(music->Time(), director->Time() - 3.0, 1.5 * OneFrame);
}

TEST_F(AudioTimeline, ClipDataReadsAndWritesItsFields) {
  auto asset = AudioClipAsset::FromJson({{"clip", "BGM_Teyra"}, {"loop", true}, {"volume", 0.5}});
  EXPECT_EQ(asset->Clip, "BGM_Teyra");
  EXPECT_TRUE(asset->Loop);
  EXPECT_EQ(asset->Volume, 0.5f);
  EXPECT_EQ(AudioClipAsset::FromJson(asset->ToJson())->ToJson(), asset->ToJson());
  EXPECT_THROW(AudioClipAsset::FromJson({{"volume", 2}}), TimelineFormatError);
  EXPECT_THROW(AudioClipAsset::FromJson({{"clip", 3}}), TimelineFormatError);
  EXPECT_THROW(AudioClipAsset::FromJson({{"pitch", 1}}), TimelineFormatError);
}

}  // namespace
