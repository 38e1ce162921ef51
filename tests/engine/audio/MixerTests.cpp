/*
 * Checks the arithmetic of the mixer: what gain a volume becomes, and how source, group and master
 * gains multiply. Most tests play clips of a constant level, pull a buffer through the null output
 * on the test's own thread, and compare its peak or RMS with the expected product. Because nothing
 * is mixed until a pull, a parameter set between two pulls applies from a known frame. The last
 * tests destroy mixers while sources or outputs still refer to them, and check which mixer is
 * current.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/audio/VolumeLaw.h"
#include "engine/kernel/Runtime.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Engine;
using namespace AudioTests;

namespace {

const std::string_view Parameters[] = {AudioMixer::MasterVolume, AudioMixer::MusicVolume, AudioMixer::SFXVolume,
                                       AudioMixer::VoiceOverVolume, AudioMixer::VideoVolume};

TEST(VolumeLaw, Table) {
  struct Case {
    float volume;
    float decibels;
  };
  const Case cases[] = {
      {1.0f, 0.0f},      {0.5f, -6.0206f},  {0.001f, -60.0f}, {0.00011f, 20.0f * std::log10(0.00011f)},
      {0.0001f, -80.0f}, {0.00001f, -80.0f}, {0.0f, -80.0f},  {-1.0f, -80.0f},
      {1.5f, 0.0f},      {std::numeric_limits<float>::quiet_NaN(), -80.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    EXPECT_NEAR(VolumeToDecibels(c.volume), c.decibels, 1e-3);
  }
  // By the formula -80 dB would be a gain of 0.0001; the floor is treated as exact silence
  // instead.
  EXPECT_EQ(DecibelsToGain(-80.0f), 0.0f);
  EXPECT_EQ(DecibelsToGain(-120.0f), 0.0f);
  EXPECT_NEAR(DecibelsToGain(-6.0206f), 0.5f, 1e-4);
}

// Members are destroyed in reverse order, so the output goes before the mixer it was built on.
class MixerLevels : public ::testing::Test {
 protected:
  Runtime runtime;
  std::unique_ptr<AudioMixer> mixer = AudioMixer::CreateGameMixer();
  NullAudioOutput output{*mixer};

  Ref<AudioSource> Source(std::string_view group) {
    auto source = GameObject::Create(std::string(group))->AddComponent<AudioSource>();
    source->SetOutputGroup(mixer->FindGroup(group));
    return source;
  }
};

TEST_F(MixerLevels, GroupsNestUnderTheMaster) {
  EXPECT_EQ(mixer->Master().Name(), "Master");
  for (const char* name : {"Music", "SFX", "VoiceOver", "Video"}) {
    ASSERT_NE(mixer->FindGroup(name), nullptr) << name;
    EXPECT_EQ(mixer->FindGroup(name)->Parent(), &mixer->Master());
  }
  for (auto parameter : Parameters) {
    // Starts away from 0, so that the 0 below has to come from GetFloat.
    float db = 1;
    EXPECT_TRUE(mixer->GetFloat(parameter, db)) << parameter;
    EXPECT_EQ(db, 0.0f);
  }
}

// The volume law set on each parameter gives that group exactly the law's gain.
TEST_F(MixerLevels, VolumeLawTableHoldsOnEveryParameter) {
  // The master has no source of its own here; it is heard through Music, its child.
  const std::pair<std::string_view, std::string_view> routes[] = {
      {AudioMixer::MasterVolume, "Music"}, {AudioMixer::MusicVolume, "Music"}, {AudioMixer::SFXVolume, "SFX"},
      {AudioMixer::VoiceOverVolume, "VoiceOver"}, {AudioMixer::VideoVolume, "Video"}};
  const std::pair<float, float> volumes[] = {{0.5f, 0.5f}, {0.001f, 0.001f}, {0.0001f, 0.0f}, {0.0f, 0.0f}, {1.5f, 1.0f}};
  auto clip = AudioClip::FromSamples("dc", Constant(1.0f, 4800));
  for (auto [parameter, group] : routes) {
    auto source = Source(group);
    source->SetClip(clip);
    source->SetLoop(true);
    source->Play();
    for (auto [volume, gain] : volumes) {
      SCOPED_TRACE(std::string(parameter) + " " + std::to_string(volume));
      ASSERT_TRUE(mixer->SetFloat(parameter, VolumeToDecibels(volume)));
      float db = 0;
      ASSERT_TRUE(mixer->GetFloat(parameter, db));
      EXPECT_NEAR(db, VolumeToDecibels(volume), 1e-4);
      const auto buffer = output.Pull(256);
      // The peak alone would miss frames that are too quiet. The RMS of a constant signal equals
      // the level only when the whole channel holds it, so the two together rule out a fade inside
      // the buffer.
      EXPECT_NEAR(Peak(buffer), gain, 1e-5);
      EXPECT_NEAR(Rms(buffer, 1), gain, 1e-5);
    }
    // Without the reset and the stop, this route's gain or sound would carry into the next one, as
    // Master and Music share a group.
    ASSERT_TRUE(mixer->SetFloat(parameter, 0.0f));
    source->Stop();
  }
}

TEST_F(MixerLevels, BadParametersAreRefusedAndLevelsClamped) {
  TestSupport::LogCapture log;
  EXPECT_FALSE(mixer->SetFloat("Nope", -6.0f));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Nope'"));
  // A refused read must leave the caller's value alone, hence the odd starting number.
  float db = 5;
  EXPECT_FALSE(mixer->GetFloat("Nope", db));
  EXPECT_EQ(db, 5.0f);

  ASSERT_TRUE(mixer->SetFloat(AudioMixer::MusicVolume, -12.0f));
  // NaN is refused and the earlier -12 dB stays, whereas finite values out of range are accepted
  // and clamped to -80 to 20 dB.
  EXPECT_FALSE(mixer->SetFloat(AudioMixer::MusicVolume, std::numeric_limits<float>::quiet_NaN()));
  mixer->GetFloat(AudioMixer::MusicVolume, db);
  EXPECT_EQ(db, -12.0f);
  mixer->SetFloat(AudioMixer::MusicVolume, 100.0f);
  mixer->GetFloat(AudioMixer::MusicVolume, db);
  EXPECT_EQ(db, 20.0f);
  mixer->SetFloat(AudioMixer::MusicVolume, -500.0f);
  mixer->GetFloat(AudioMixer::MusicVolume, db);
  EXPECT_EQ(db, -80.0f);
}

// Music and an effect at the stored volumes: each is attenuated by its source volume, its
// group and the master.
TEST_F(MixerLevels, MusicAndEffectMixAtTheSetVolumes) {
  // The music and effect volumes are each applied twice, once on the source and once on its group,
  // which is why they appear squared in the expected levels.
  const float master = 0.9f, music = 0.8f, sfx = 0.6f;
  mixer->SetFloat(AudioMixer::MasterVolume, VolumeToDecibels(master));
  mixer->SetFloat(AudioMixer::MusicVolume, VolumeToDecibels(music));
  mixer->SetFloat(AudioMixer::SFXVolume, VolumeToDecibels(sfx));

  std::vector<float> tone(48000 * 2);
  // At 500 Hz a period is 96 frames, so a pull of 4800 holds exactly 50 periods and the sine
  // averages to zero.
  for (int i = 0; i < 48000; ++i) tone[2 * i] = tone[2 * i + 1] = 0.5f * std::sin(2 * M_PI * 500 * i / 48000.0);
  auto musicSource = Source("Music");
  musicSource->SetClip(AudioClip::FromSamples("music", tone));
  musicSource->SetLoop(true);
  musicSource->SetVolume(music);
  musicSource->Play();

  auto sfxSource = Source("SFX");
  sfxSource->SetVolume(sfx);
  sfxSource->PlayOneShot(AudioClip::FromSamples("hit", Constant(0.25f, 4800)));

  // The pull is as long as the effect, so both sounds fill the whole buffer.
  const auto mixed = output.Pull(4800);
  const double toneAmp = 0.5 * music * music * master;
  const double effect = 0.25 * sfx * sfx * master;
  // The tone's amplitude is 0.5 * 0.8 * 0.8 * 0.9 = 0.288 and the effect's level 0.25 * 0.6 * 0.6
  // * 0.9 = 0.081. With a zero-mean sine the powers add, giving an RMS of about 0.219, while the
  // peak is the plain sum, 0.369.
  EXPECT_NEAR(Rms(mixed, 0), std::sqrt(toneAmp * toneAmp / 2 + effect * effect), 1e-3);
  EXPECT_NEAR(Peak(mixed), toneAmp + effect, 1e-3);

  // The effect has ended: the music alone.
  const auto after = output.Pull(4800);
  EXPECT_NEAR(Rms(after, 1), toneAmp / std::sqrt(2.0), 1e-3);
  EXPECT_FALSE(sfxSource->IsPlaying());
  EXPECT_TRUE(musicSource->IsPlaying());
}

TEST_F(MixerLevels, AVolumeChangeIsHeardOnTheNextBuffer) {
  auto source = Source("Music");
  source->SetClip(AudioClip::FromSamples("dc", Constant(1.0f, 48000)));
  source->SetLoop(true);
  source->Play();
  EXPECT_NEAR(Peak(output.Pull(480)), 1.0, 1e-6);

  mixer->SetFloat(AudioMixer::MusicVolume, VolumeToDecibels(0.25f));
  auto next = output.Pull(480);
  EXPECT_NEAR(Peak(next), 0.25, 1e-6);
  EXPECT_NEAR(Rms(next, 0), 0.25, 1e-6);  // every frame, not only the later ones

  source->SetVolume(0.5f);
  // The group is still at 0.25, so the source's 0.5 brings the product to 0.125.
  EXPECT_NEAR(Rms(output.Pull(480), 1), 0.125, 1e-6);

  mixer->SetFloat(AudioMixer::MasterVolume, VolumeToDecibels(0.0f));
  EXPECT_EQ(Peak(output.Pull(480)), 0.0);
}

TEST_F(MixerLevels, TheClockCountsFramesMixed) {
  EXPECT_EQ(mixer->FramesMixed(), 0);
  output.Pull(480);
  output.Pull(4000);  // longer than one internal block
  // No source has played yet: silent frames count as well, 480 + 4000.
  EXPECT_EQ(mixer->FramesMixed(), 4480);
  EXPECT_DOUBLE_EQ(mixer->DspTime(), 4480.0 / 48000.0);
  auto source = Source("SFX");
  source->PlayOneShot(AudioClip::FromSamples("dc", Constant(1.0f, 100)));
  // The clip ends after 100 frames, but the clock moves by the full pull.
  output.Pull(48000);
  EXPECT_DOUBLE_EQ(mixer->DspTime(), 52480.0 / 48000.0);
}

TEST(Mixer, SourcesOutliveTheirMixerSafely) {
  Runtime runtime;
  // Source and clip are made outside the inner block, so they are still alive when the mixer is
  // destroyed at its end.
  auto source = GameObject::Create("s")->AddComponent<AudioSource>();
  auto clip = AudioClip::FromSamples("dc", Constant(1.0f, 4800));
  {
    auto mixer = AudioMixer::CreateGameMixer();
    NullAudioOutput output(*mixer);
    EXPECT_EQ(AudioMixer::Current(), mixer.get());
    source->SetOutputGroup(mixer->FindGroup("Music"));
    source->SetClip(clip);
    source->Play();
    EXPECT_EQ(Peak(output.Pull(100)), 1.0);
  }
  EXPECT_EQ(AudioMixer::Current(), nullptr);
  // The source must report no group rather than keep a pointer into the destroyed mixer.
  EXPECT_EQ(source->OutputGroup(), nullptr);
  TestSupport::LogCapture log;
  source->Stop();
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no audio mixer"));
}

TEST(Mixer, TheOldestLiveMixerIsCurrent) {
  auto first = std::make_unique<AudioMixer>();
  auto second = std::make_unique<AudioMixer>();
  EXPECT_EQ(AudioMixer::Current(), first.get());
  first.reset();
  EXPECT_EQ(AudioMixer::Current(), second.get());
}

TEST(Mixer, TheOutputOutlivesItsMixerSafely) {
  auto mixer = std::make_unique<AudioMixer>();
  NullAudioOutput output(*mixer);
  mixer.reset();
  // Peak is also 0 for an empty buffer, so this asks for no sound and says nothing of the buffer's
  // size.
  EXPECT_EQ(Peak(output.Pull(64)), 0.0);
}

}  // namespace
