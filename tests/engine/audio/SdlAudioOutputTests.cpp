/*
 * Runs the mixer behind a real SDL output, where a device thread does the mixing. The tests
 * therefore cannot pull exact frame counts; they wait for a condition and then check lower bounds.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/backends/sdl-audio/SdlAudioOutput.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace Engine;

namespace {

// The device thread mixes on its own time.
using TestSupport::WaitUntil;

class SdlOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a driver already set in the environment; the dummy one is used only when
    // none is set.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    output = SdlAudioOutput::Open(*mixer, error);
    if (!output) GTEST_SKIP() << "no SDL audio device opens here (" << error << "); device tests skipped";
  }
  Runtime runtime;
  std::unique_ptr<AudioMixer> mixer = AudioMixer::CreateGameMixer();
  std::unique_ptr<SdlAudioOutput> output;
};

TEST_F(SdlOutput, MixesOnTheDeviceThreadAndDrivesTheClock) {
  EXPECT_GT(output->BufferFrames(), 0);
  auto source = GameObject::Create("s")->AddComponent<AudioSource>();
  source->SetOutputGroup(mixer->FindGroup("SFX"));
  // 2400 stereo frames, 50 ms at 48 kHz.
  source->PlayOneShot(AudioClip::FromSamples("hit", std::vector<float>(2 * 2400, 0.5f)));
  ASSERT_TRUE(WaitUntil([&] { return !source->IsPlaying(); }));
  const std::int64_t mixed = mixer->FramesMixed();
  EXPECT_GE(mixed, 2400);
  // The clock must go on after the sound has ended.
  ASSERT_TRUE(WaitUntil([&] { return mixer->FramesMixed() > mixed; }));
  EXPECT_GE(mixer->DspTime(), 2400 / 48000.0);
}

TEST_F(SdlOutput, TheMixerCanGoFirst) {
  ASSERT_TRUE(WaitUntil([&] { return mixer->FramesMixed() > 0; }));
  // The output is still open here, so its device thread may be running as the mixer goes.
  mixer.reset();
  output.reset();
}

}  // namespace
