// Frame pacing on the virtual clock: frames start on their slots, a slow frame is not made up
// for with a burst of quick ones, and a run ends at its frame count or at quit.
#include "engine/kernel/FramePacer.h"
#include "engine/kernel/Runtime.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;

namespace {

// A pacer on a clock that did not start at zero, and frames that take the given time.
struct PacedRun {
  static constexpr double kClockStart = 10;
  Runtime runtime;
  VirtualClock clock;
  std::vector<double> starts;  // each frame's start, from the run's start

  PacedRun() { clock.Advance(kClockStart); }
  double Elapsed() const { return clock.Now() - kClockStart; }

  std::int64_t Run(std::int64_t maxFrames, const std::vector<double>& work) {
    FramePacer pacer(clock);
    std::size_t frame = 0;
    return pacer.Run(runtime, maxFrames, [&] {
      starts.push_back(Elapsed());
      clock.Advance(frame < work.size() ? work[frame] : 0);
      ++frame;
    });
  }
};

void ExpectTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << "frame " << i + 1;
}

TEST(FramePacerTest, FramesStartOnTheirSlots) {
  struct Case {
    const char* name;
    int fps;
    std::vector<double> work;    // seconds each frame takes
    std::vector<double> starts;  // when each frame starts
  };
  const Case cases[] = {
      {"quick frames wait out their slot", 50, {0.005, 0.005, 0.005, 0.005}, {0, 0.02, 0.04, 0.06}},
      {"a slow frame moves the schedule: no burst after it", 50, {0.005, 0.07, 0.005, 0.005}, {0, 0.02, 0.09, 0.11}},
      {"frames that fill their slot do not wait", 50, {0.02, 0.02, 0.02}, {0, 0.02, 0.04}},
      {"no target rate: back to back", 0, {0.005, 0.03, 0.005}, {0, 0.005, 0.035}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PacedRun run;
    run.runtime.App().SetTargetFrameRate(c.fps);
    EXPECT_EQ(run.Run(static_cast<std::int64_t>(c.work.size()), c.work), static_cast<std::int64_t>(c.work.size()));
    ExpectTimes(run.starts, c.starts);
    // The last frame waits for nothing.
    EXPECT_NEAR(run.Elapsed(), c.starts.back() + c.work.back(), 1e-9);
  }
}

TEST(FramePacerTest, TheTargetRateIsReadAfterEveryFrame) {
  PacedRun run;
  FramePacer pacer(run.clock);
  int frame = 0;
  pacer.Run(run.runtime, 4, [&] {
    run.starts.push_back(run.Elapsed());
    run.clock.Advance(0.01);
    // Frame 2 turns pacing on at 10 fps; its own slot began when it started.
    if (++frame == 2) run.runtime.App().SetTargetFrameRate(10);
  });
  ExpectTimes(run.starts, {0, 0.01, 0.11, 0.21});
}

TEST(FramePacerTest, WaitAfterFrameIsWhatIsLeftOfTheSlot) {
  VirtualClock clock;
  FramePacer pacer(clock);
  clock.Advance(0.004);
  EXPECT_NEAR(pacer.WaitAfterFrame(50), 0.016, 1e-9);
  clock.Advance(0.016 + 0.03);  // waited, then a frame of 30 ms
  EXPECT_EQ(pacer.WaitAfterFrame(50), 0);
  clock.Advance(0.01);
  EXPECT_NEAR(pacer.WaitAfterFrame(50), 0.01, 1e-9);  // a whole slot from the late frame's end
  EXPECT_EQ(pacer.WaitAfterFrame(0), 0);
}

TEST(FramePacerTest, RunsTheFramesAskedFor) {
  for (std::int64_t frames : {1, 3, 20}) {
    SCOPED_TRACE(frames);
    PacedRun run;
    run.runtime.App().SetTargetFrameRate(30);
    EXPECT_EQ(run.Run(frames, {}), frames);
    EXPECT_EQ(static_cast<std::int64_t>(run.starts.size()), frames);
  }
}

TEST(FramePacerTest, QuitEndsTheRunAfterTheFrameThatAskedForIt) {
  PacedRun run;
  run.runtime.App().SetTargetFrameRate(50);
  FramePacer pacer(run.clock);
  int frame = 0;
  auto frames = pacer.Run(run.runtime, 0, [&] {
    run.clock.Advance(0.005);
    if (++frame == 3) run.runtime.Quit();
  });
  EXPECT_EQ(frames, 3);
  EXPECT_NEAR(run.Elapsed(), 0.045, 1e-9);  // no wait for a frame that never comes

  // Quit already asked for: nothing runs.
  EXPECT_EQ(pacer.Run(run.runtime, 5, [&] { ++frame; }), 0);
  EXPECT_EQ(frame, 3);
}

}  // namespace
