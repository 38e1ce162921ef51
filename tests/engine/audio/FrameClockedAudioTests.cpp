// A mixer pulled by the frame clock keeps the frame clock's time to the sample, whatever the
// frame length, and stops being pulled once gone.
#include "engine/audio/AudioMixer.h"
#include "engine/audio/FrameClockedAudio.h"
#include "engine/kernel/Runtime.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

RuntimeOptions VirtualClock() {
  RuntimeOptions options;
  options.VirtualClock = true;
  return options;
}

TEST(FrameClockedAudio, TheAudioClockKeepsTheFrameClocksTime) {
  struct Case {
    double frame;
    int frames;
  } cases[] = {{1.0 / 30, 90}, {1.0 / 7, 21}, {0.0001, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    Runtime runtime(VirtualClock());
    auto mixer = AudioMixer::CreateGameMixer();
    FrameClockedAudio audio(runtime, *mixer);
    for (int i = 0; i < c.frames; ++i) runtime.Tick(c.frame);
    const double elapsed = c.frame * c.frames;
    // Never ahead of the frame clock, and never behind it by a whole sample.
    EXPECT_LE(mixer->DspTime(), elapsed + 1e-9);
    EXPECT_GT(mixer->DspTime(), elapsed - 1.0 / 48000);
    EXPECT_EQ(audio.FramesPulled(), static_cast<std::int64_t>(elapsed * 48000 + 1e-6));
  }
}

TEST(FrameClockedAudio, OnceGoneTheMixerStandsStill) {
  Runtime runtime(VirtualClock());
  auto mixer = AudioMixer::CreateGameMixer();
  {
    FrameClockedAudio audio(runtime, *mixer);
    runtime.Tick(0.5);
  }
  const double at = mixer->DspTime();
  runtime.Tick(0.5);
  EXPECT_EQ(mixer->DspTime(), at);
  EXPECT_NEAR(at, 0.5, 1.0 / 48000);
}

}  // namespace
