/*
 * Drives the frame-based reactive sources by hand, tick by tick, and records in which frame each
 * value arrives. Sources run before component updates, and a new subscription first hears from the
 * next update stage, except for a watcher asked to read at subscription. Timers and intervals
 * follow game time, so the time scale and long frames affect them. Sources belong to the runtime
 * they were made in and fall silent when it ends.
 */
#include "engine/kernel/Runtime.h"
#include "engine/reactive/Reactive.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace Engine;

namespace {

using Frames = std::vector<std::int64_t>;

// Ticks in binary-exact steps so game-time comparisons are exact.
constexpr double kStep = 0.125;

struct FrameSourceTest : ::testing::Test {
  Runtime runtime;
  // Counts from 1 for the first tick, whereas the values EveryUpdate delivers count from 0.
  std::int64_t Frame() const { return runtime.Time().FrameCount; }
};

// Subscribes from its Update, which runs after the frame's reactive sources.
struct LateSubscriber : Component {
  // Points into the test's own vector; null keeps Update from subscribing.
  Frames* frames = nullptr;
  Disposable subscription;
  void Update() override {
    // A default Disposable counts as disposed, so the first Update subscribes and later ones
    // return here.
    if (!subscription.IsDisposed() || !frames) return;
    subscription = EveryUpdate().Subscribe([this](std::int64_t) {
      frames->push_back(Runtime::Current().Time().FrameCount);
    });
  }
};

TEST_F(FrameSourceTest, EveryUpdateDeliversOncePerUpdateStageFromTheNextOne) {
  Frames frames;
  std::vector<std::int64_t> values;
  Disposable d = EveryUpdate().Subscribe([&](std::int64_t v) {
    values.push_back(v);
    frames.push_back(Frame());
  });
  EXPECT_TRUE(values.empty());
  runtime.TickFrames(3, kStep);
  EXPECT_EQ(values, (std::vector<std::int64_t>{0, 1, 2}));
  EXPECT_EQ(frames, (Frames{1, 2, 3}));
  d.Dispose();
  runtime.Tick(kStep);
  EXPECT_EQ(values.size(), 3u);

  Frames late;
  auto o = GameObject::Create("late");
  auto subscriber = o->AddComponent<LateSubscriber>();
  subscriber->frames = &late;
  runtime.Tick(kStep);  // frame 5: subscribes during component updates
  EXPECT_TRUE(late.empty());
  runtime.Tick(kStep);
  EXPECT_EQ(late, (Frames{6}));
  // Once disposed, the next Update would subscribe again, so the pointer is cleared too. The
  // vector it points to dies before the fixture's runtime does.
  subscriber->subscription.Dispose();
  subscriber->frames = nullptr;
}

TEST_F(FrameSourceTest, ValueWatcherModesAndExactEquality) {
  struct Case {
    FirstReading mode;
    std::vector<float> atSubscription;  // what Subscribe itself delivers
    std::vector<float> afterFirstTick;
  };
  // Both modes have heard 1.0 once after the first tick; they differ in whether Subscribe or the
  // tick delivered it.
  const Case cases[] = {
      {FirstReading::AtSubscription, {1.0f}, {1.0f}},
      {FirstReading::AtNextUpdate, {}, {1.0f}},
  };
  for (const Case& c : cases) {
    float value = 1.0f;
    std::vector<float> heard;
    Disposable d = ObserveEveryValueChanged([&] { return value; }, c.mode).Subscribe([&](float v) {
      heard.push_back(v);
    });
    EXPECT_EQ(heard, c.atSubscription);
    runtime.Tick(kStep);
    EXPECT_EQ(heard, c.afterFirstTick);

    runtime.Tick(kStep);  // unchanged: nothing
    value = 2.0f;
    value = 1.0f;  // changes between two readings are not seen
    runtime.Tick(kStep);
    EXPECT_EQ(heard, c.afterFirstTick);

    // Floats just above 1 are about 1.19e-7 apart, so the sum rounds to the very next float.
    value = 1.0f + 1e-7f;  // exact comparison: the smallest change counts
    runtime.Tick(kStep);
    // A second frame with the same value shows that the change is reported once.
    runtime.Tick(kStep);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard.back(), 1.0f + 1e-7f);
    d.Dispose();
    value = 3.0f;
    runtime.Tick(kStep);
    EXPECT_EQ(heard.size(), 2u);
  }
}

TEST_F(FrameSourceTest, IntervalTicksOnGameTimeAfterOnePeriod) {
  Frames ticks;
  Disposable d = Interval(0.25).Subscribe([&](std::int64_t) { ticks.push_back(Frame()); });
  // Two steps of 0.125 make one period of 0.25, hence frames 2, 4 and 6.
  runtime.TickFrames(6, kStep);
  EXPECT_EQ(ticks, (Frames{2, 4, 6}));

  runtime.SetTimeScale(0);  // paused game time: no ticks
  runtime.TickFrames(4, kStep);
  EXPECT_EQ(ticks.size(), 3u);
  runtime.SetTimeScale(1);

  // Game time goes from 0.75 to 1.75 and passes four due times, yet one tick is delivered. The
  // next is due at 2.0, so the step to 1.875 is silent and the one after it ticks.
  runtime.Tick(1.0);  // one long frame: one tick, the rest of the grid kept
  EXPECT_EQ(ticks.size(), 4u);
  runtime.Tick(kStep);
  EXPECT_EQ(ticks.size(), 4u);
  runtime.Tick(kStep);
  EXPECT_EQ(ticks.size(), 5u);
  d.Dispose();

  Frames everyFrame;
  // A period of zero ticks once per frame.
  Disposable zero = Interval(0).Subscribe([&](std::int64_t) { everyFrame.push_back(Frame()); });
  runtime.TickFrames(2, kStep);
  EXPECT_EQ(everyFrame.size(), 2u);
  zero.Dispose();
}

TEST_F(FrameSourceTest, TimerFiresOnceAndCompletesEvenWhenItsHandleIsDropped) {
  Frames fired;
  bool completed = false;
  // The returned handle is dropped on purpose: that must not cancel the timer. The value is folded
  // into the record, so anything but 0 would show as -1.
  Timer(0.5).Subscribe([&](std::int64_t v) { fired.push_back(v == 0 ? Frame() : -1); }, [&] { completed = true; });
  runtime.TickFrames(3, kStep);
  EXPECT_TRUE(fired.empty());
  runtime.Tick(kStep);
  EXPECT_EQ(fired, (Frames{4}));
  EXPECT_TRUE(completed);
  runtime.TickFrames(8, kStep);
  EXPECT_EQ(fired.size(), 1u);

  // Starts true and is cleared by the callback, so it stays true only if the timer never fires.
  bool cancelled = true;
  Disposable d = Timer(0.25).Subscribe([&] { cancelled = false; });
  d.Dispose();
  runtime.TickFrames(4, kStep);
  EXPECT_TRUE(cancelled);
}

TEST_F(FrameSourceTest, AThrowingFrameHandlerIsLoggedAndKeepsItsSource) {
  TestSupport::LogCapture log;
  int calls = 0;
  Disposable d = EveryUpdate().Subscribe([&] {
    ++calls;
    throw std::runtime_error("watch failed");
  });
  runtime.TickFrames(2, kStep);
  // The second call shows that the exception did not end the subscription.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "EveryUpdate"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "watch failed"));
  d.Dispose();
}

TEST(FrameSourceLifetimeTest, SourcesEndWithTheirRuntime) {
  TestSupport::LogCapture log;
  int calls = 0;
  // Declared outside the block so that the handle outlives the runtime it subscribed with.
  Disposable d;
  {
    Runtime first;
    d = EveryUpdate().Subscribe([&] { ++calls; });
    first.Tick();
  }
  Runtime second;  // may reuse the first one's address
  // The count stays at 1, from the first runtime's single tick, so the old source was not carried
  // over.
  second.TickFrames(2);
  EXPECT_EQ(calls, 1);
  // Disposing after the source's runtime is gone must be harmless.
  d.Dispose();

  second.Shutdown();
  // With the loop shut down, Subscribe returns an already disposed handle and logs an error
  // instead of throwing.
  Disposable none = EveryUpdate().Subscribe([&] { ++calls; });
  EXPECT_TRUE(none.IsDisposed());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no running frame loop"));
}

}  // namespace
