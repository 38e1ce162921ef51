/*
 * Checks how a sequence places tweens, pauses and callbacks on one time line and plays them as a
 * single tween. Each test builds a sequence, advances the runtime by fixed steps and compares x, y
 * and the list of labelled events. Placement has to be finished before the first tick, as a
 * sequence that has started refuses more tweens.
 */
#include "engine/kernel/Runtime.h"
#include "engine/tween/Tweens.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// A quarter is exact in binary, so summed steps land exactly on the boundaries the tests check.
constexpr double kStep = 0.25;

struct SequenceTest : ::testing::Test {
  Runtime runtime;
  float x = 0, y = 0;
  std::vector<std::string> events;

  Tween X(float end, double duration) {
    return Tweens::To<float>([this] { return x; }, [this](float v) { x = v; }, end, duration).SetEase(Ease::Linear);
  }
  Tween Y(float end, double duration) {
    return Tweens::To<float>([this] { return y; }, [this](float v) { y = v; }, end, duration).SetEase(Ease::Linear);
  }
  // Stamps the label with the time of the frame that ran the callback, not with the callback's
  // place in the sequence; to_string prints six decimals.
  auto Mark(std::string label) {
    return [this, label] { events.push_back(label + "@" + std::to_string(runtime.Time().Time)); };
  }
};

TEST_F(SequenceTest, AppendJoinIntervalsAndCallbacksKeepTheirTimes) {
  Sequence s = Tweens::NewSequence();
  s.Append(X(1, 1.0).OnComplete(Mark("x1")))
      .Join(Y(2, 1.0))
      .AppendInterval(0.5)
      .AppendCallback(Mark("pause over"))
      .Append(X(3, 1.0))  // starts from where the first x tween left it
      .InsertCallback(0.25, Mark("early"));
  s.OnComplete(Mark("done"));
  // 1.0 for the joined pair, 0.5 of pause and 1.0 for the last tween; callbacks add no time.
  EXPECT_DOUBLE_EQ(s.Duration(), 2.5);
  EXPECT_EQ(Tweens::PlayingCount(), 1u);  // the placed tweens run inside the sequence only

  struct Expect {
    float x, y;
  };
  // One row per tick, the first at 0.25 s. Rows five and six are the pause, and the last tween
  // then climbs from 1 to 3 by 0.5 a tick.
  const Expect expected[] = {{0.25f, 0.5f}, {0.5f, 1.0f}, {0.75f, 1.5f}, {1, 2}, {1, 2},
                             {1, 2},        {1.5f, 2},    {2, 2},       {2.5f, 2}, {3, 2}};
  for (const Expect& e : expected) {
    runtime.Tick(kStep);
    EXPECT_FLOAT_EQ(x, e.x) << "at " << runtime.Time().Time;
    EXPECT_FLOAT_EQ(y, e.y) << "at " << runtime.Time().Time;
  }
  EXPECT_EQ(events, (std::vector<std::string>{"early@0.250000", "x1@1.000000", "pause over@1.500000", "done@2.500000"}));
  EXPECT_TRUE(s.IsComplete());
}

TEST_F(SequenceTest, ALongFrameAppliesEveryStepInOrder) {
  Sequence s = Tweens::NewSequence();
  s.Append(X(1, 0.5)).AppendCallback(Mark("middle")).Append(X(5, 0.5));
  runtime.Tick(0.75);  // past the first tween and halfway into the second
  // The second tween reads its start after the first has ended: halfway from 1 to 5 is 3. Reading
  // 0 too early would give 2.5.
  EXPECT_FLOAT_EQ(x, 3);
  EXPECT_EQ(events, (std::vector<std::string>{"middle@0.750000"}));
}

TEST_F(SequenceTest, YoyoSequenceRunsBackAndRestartReplaysCallbacks) {
  Sequence yoyo = Tweens::NewSequence();
  yoyo.Append(X(1, 0.5)).Append(Y(1, 0.5));
  yoyo.SetLoops(2, LoopType::Yoyo);
  runtime.TickFrames(4, kStep);
  EXPECT_FLOAT_EQ(x, 1);
  EXPECT_FLOAT_EQ(y, 1);
  runtime.TickFrames(2, kStep);  // back through the second tween first
  EXPECT_FLOAT_EQ(x, 1);
  EXPECT_FLOAT_EQ(y, 0);
  runtime.TickFrames(2, kStep);
  EXPECT_FLOAT_EQ(x, 0);
  EXPECT_TRUE(yoyo.IsComplete());

  Sequence again = Tweens::NewSequence();
  again.AppendCallback(Mark("start")).AppendInterval(0.5);
  // Three rounds of 0.5 s fill the six ticks, and the callback at the start runs once in each
  // round.
  again.SetLoops(3);
  runtime.TickFrames(6, kStep);
  EXPECT_EQ(events.size(), 3u);
  EXPECT_TRUE(again.IsComplete());
}

TEST_F(SequenceTest, KillingASequenceStopsItsTweensAndMisplacedTweensAreRefused) {
  TestSupport::LogCapture log;
  Tween inner = X(1, 1.0).OnComplete(Mark("inner"));
  Sequence s = Tweens::NewSequence();
  s.Append(inner).OnComplete(Mark("sequence"));
  runtime.Tick(kStep);
  inner.Kill();  // controlled through the sequence
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "through its sequence"));
  s.Kill();
  runtime.TickFrames(4, kStep);
  // One tick of the inner tween, then nothing more: killing the sequence stops it and runs neither
  // completion callback.
  EXPECT_FLOAT_EQ(x, 0.25f);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(inner.IsActive());

  Sequence late = Tweens::NewSequence();
  late.Append(Y(1, 1.0));
  runtime.Tick(kStep);
  late.Append(X(9, 1.0));  // started already
  Sequence other = Tweens::NewSequence();
  other.Append(inner);  // finished
  // One error for each refused Append; the durations below show that neither tween was added.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_DOUBLE_EQ(late.Duration(), 1.0);
  EXPECT_DOUBLE_EQ(other.Duration(), 0.0);
}

}  // namespace
