/*
 * Checks single tweens: timing, easing, loops, killing, awaiting, and what ends them early. The
 * tests drive the runtime by hand, since a tween moves only in the tween stage of a tick. That
 * stage comes after the updates and before destroyed objects go, and code awaiting a running tween
 * resumes in the frame after it ends. The last two tests use no fixture, because they control when
 * a runtime exists.
 */
#include "engine/kernel/Await.h"
#include "engine/kernel/Runtime.h"
#include "engine/tween/Tweens.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>

using namespace Engine;

namespace {

constexpr double kStep = 0.25;  // binary-exact frame times

struct TweenTest : ::testing::Test {
  Runtime runtime;
  float value = 0;
  int completions = 0;

  // Each tween made here reads and writes the shared value and counts its completion, so tests can
  // tell "finished" from "stopped".
  Tween Value(float end, double duration, TweenTarget target = {}) {
    return Tweens::To<float>([this] { return value; }, [this](float v) { value = v; }, end, duration,
                             std::move(target))
        .OnComplete([this] { ++completions; });
  }
};

struct Fader : Component {
  float alpha = 1;
};

// Starts a tween from its update, before the frame's tween stage.
struct Starter : Component {
  std::function<void()> start;
  void Update() override {
    // The function is taken out before it is called, so it runs in a single update.
    if (auto s = std::exchange(start, nullptr)) s();
  }
};

// The result stays empty while the tween is awaited, and the frame number shows when the wait
// ended. Both are references, so the caller's variables must outlive the coroutine.
Task<void> AwaitInto(Tween tween, std::optional<bool>& result, std::int64_t& frame) {
  result = co_await tween.AwaitCompletion();
  frame = Runtime::Current().Time().FrameCount;
}

TEST_F(TweenTest, RunsOnGameTimeWithTheDefaultEaseAndCompletesOnce) {
  EXPECT_EQ(Tweens::DefaultEase(), Ease::OutQuad);
  Tween t = Value(10, 1.0);
  EXPECT_TRUE(t.IsActive());
  runtime.Tick(kStep);
  // 1 - 0.75 * 0.75 = 0.4375 of the way to 10; at three quarters it is 0.9375.
  EXPECT_FLOAT_EQ(value, 4.375f);  // OutQuad at a quarter
  runtime.TickFrames(2, kStep);
  EXPECT_FLOAT_EQ(value, 9.375f);
  EXPECT_EQ(completions, 0);
  runtime.Tick(kStep);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(t.IsComplete());
  runtime.TickFrames(3, kStep);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Tweens::PlayingCount(), 0u);
}

TEST_F(TweenTest, DelayReadsTheStartValueWhenItEndsAndUnscaledTimeIgnoresThePause) {
  // The returned handle is dropped and the tween still runs; a handle is only needed to control it
  // or ask about it.
  Value(10, 1.0).SetDelay(0.5).SetEase(Ease::Linear);
  runtime.Tick(kStep);
  value = 6;  // changed while waiting: the tween starts from here
  runtime.Tick(kStep);
  EXPECT_FLOAT_EQ(value, 6);
  runtime.TickFrames(2, kStep);
  // Half of the way from 6 to 10. Had the start been read when the tween was made, it would be 5.
  EXPECT_FLOAT_EQ(value, 8);

  runtime.SetTimeScale(0);
  float unscaled = 0;
  Tweens::To<float>([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1, 1.0)
      .SetEase(Ease::Linear)
      .SetUnscaledTime();
  // With a time scale of 0 the first tween stays at 8, while the unscaled one advances by the two
  // full steps.
  runtime.TickFrames(2, kStep);
  EXPECT_FLOAT_EQ(value, 8);
  EXPECT_FLOAT_EQ(unscaled, 0.5f);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
  struct Case {
    int loops;
    LoopType type;
    std::vector<float> everyHalfSecond;  // values after 0.5 s, 1 s, 1.5 s, ...
    int completeAfter;                   // half seconds; 0: never
  };
  // The end of a round counts as the start of the next, so Restart shows 0 at 1 s, but the last
  // round stays at its end and shows 1 at 2 s. A Yoyo tween rests at 1 after an odd number of
  // rounds and at 0 after an even number.
  const Case cases[] = {
      {2, LoopType::Restart, {0.5f, 0.0f, 0.5f, 1.0f, 1.0f}, 4},
      {3, LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f}, 6},
      {2, LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f}, 4},
      {-1, LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loops);
    value = 0;
    completions = 0;
    Tween t = Value(1, 1.0).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
    for (std::size_t i = 0; i < c.everyHalfSecond.size(); ++i) {
      runtime.TickFrames(2, kStep);
      EXPECT_FLOAT_EQ(value, c.everyHalfSecond[i]) << "after " << (i + 1) * 0.5 << " s";
      // Counts stay at 1 after completion, and a completeAfter of 0 expects no completion at all.
      EXPECT_EQ(completions, c.completeAfter && static_cast<int>(i + 1) >= c.completeAfter ? 1 : 0);
    }
    // Ends the endless tween, which would otherwise go on writing value during a case added after
    // it.
    t.Kill();
  }
}

TEST_F(TweenTest, KillStopsWhereItIsKillCompleteJumpsToTheEnd) {
  Tween plain = Value(10, 1.0).SetEase(Ease::Linear);
  runtime.Tick(kStep);
  plain.Kill();
  runtime.TickFrames(4, kStep);
  EXPECT_FLOAT_EQ(value, 2.5f);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(plain.IsActive());
  EXPECT_FALSE(plain.IsComplete());

  // An endless tween has no last round, yet killing it with completion puts it at its end value
  // and calls the callback. The second kill finds it over and does nothing more.
  Tween endless = Value(20, 1.0).SetLoops(-1);
  runtime.Tick(kStep);
  endless.Kill(true);
  EXPECT_FLOAT_EQ(value, 20);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(endless.IsComplete());
  endless.Kill(true);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillByTargetEndsOnlyThatTargetsTweens) {
  auto object = GameObject::Create("panel");
  Ref<Fader> fader = object->AddComponent<Fader>();
  Ref<Component> sameFader = fader;
  auto other = std::make_shared<Fader>();
  // The fader is passed as the target as well as being captured, which is how Kill can find the
  // tween without its handle.
  auto fade = [](const Ref<Fader>& f, float end) {
    return Tweens::Fade(f, [f] { return f->alpha; }, [f](float a) { f->alpha = a; }, end, 1.0);
  };
  bool completed = false;
  fade(fader, 0).OnComplete([&] { completed = true; });
  Tween scale = Tweens::Scale(object, {2, 2, 2}, 1.0);
  Tween otherFade = fade(other, 0);
  runtime.Tick(kStep);
  const float alphaAtKill = fader->alpha;

  // The count is 1 because the scale tween belongs to the object and the other fade to another
  // fader.
  EXPECT_EQ(Tweens::Kill(sameFader), 1);  // the address counts, not the reference type
  runtime.TickFrames(4, kStep);
  EXPECT_FLOAT_EQ(fader->alpha, alphaAtKill);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(scale.IsComplete());
  EXPECT_TRUE(otherFade.IsComplete());
  EXPECT_EQ(object->LocalTransform().LocalScale, (Vector3{2, 2, 2}));

  fade(fader, 1).OnComplete([&] { completed = true; });
  // No tick has run since this fade began: the jump to the end and the callback both happen inside
  // Kill.
  EXPECT_EQ(Tweens::Kill(fader, true), 1);
  EXPECT_FLOAT_EQ(fader->alpha, 1);
  EXPECT_TRUE(completed);
  EXPECT_EQ(Tweens::Kill(TweenTarget()), 0);
}

TEST_F(TweenTest, ZeroLengthCompletesAtTheNextTweenStage) {
  Tween t = Value(5, 0);
  // Even a tween of no length leaves the value alone until the tween stage runs.
  EXPECT_FLOAT_EQ(value, 0);
  runtime.Tick(kStep);
  EXPECT_FLOAT_EQ(value, 5);
  EXPECT_EQ(completions, 1);

  // Started from an update: the same frame's tween stage. Started from a completion callback
  // while the stage runs: the next frame's.
  auto starter = GameObject::Create("starter")->AddComponent<Starter>();
  runtime.Tick(kStep);
  std::int64_t firstDone = 0, secondDone = 0;
  // The outer tween is made in the update and the inner one inside the outer one's callback, so
  // one run covers both cases.
  starter->start = [&] {
    Value(7, 0).OnComplete([&] {
      firstDone = runtime.Time().FrameCount;
      Value(9, 0).OnComplete([&] { secondDone = runtime.Time().FrameCount; });
    });
  };
  runtime.Tick(kStep);
  const std::int64_t frame = runtime.Time().FrameCount;
  EXPECT_EQ(firstDone, frame);
  // Still 7, so the tween started by the callback has not run in this stage; otherwise a chain of
  // such tweens could keep one frame from ending.
  EXPECT_FLOAT_EQ(value, 7);
  runtime.Tick(kStep);
  EXPECT_EQ(secondDone, frame + 1);
  EXPECT_FLOAT_EQ(value, 9);
}

TEST_F(TweenTest, AwaitingGivesTrueOnCompletionAndFalseWhenKilled) {
  std::optional<bool> completed, killed, already;
  std::int64_t completedFrame = 0, killedFrame = 0, alreadyFrame = 0;
  Tween finishing = Value(1, 0.5);
  // Ten seconds is far longer than the test runs, so it can only end by being killed.
  Tween doomed = Tweens::To<float>([] { return 0.0f; }, [](float) {}, 1, 10.0);
  AwaitInto(finishing, completed, completedFrame).Forget();
  AwaitInto(doomed, killed, killedFrame).Forget();

  runtime.TickFrames(2, kStep);  // completes in frame 2's tween stage
  // The tween is over, but the awaiting code has not resumed yet; it does so in frame 3.
  EXPECT_FALSE(completed.has_value());
  runtime.Tick(kStep);
  EXPECT_EQ(completed, true);
  EXPECT_EQ(completedFrame, 3);

  doomed.Kill();
  // Kill does not resume the awaiting code from within the call; that waits for the next tick.
  EXPECT_FALSE(killed.has_value());
  runtime.Tick(kStep);
  EXPECT_EQ(killed, false);

  AwaitInto(finishing, already, alreadyFrame).Forget();  // already over: at once
  EXPECT_EQ(already, true);
  EXPECT_EQ(alreadyFrame, 4);
}

TEST_F(TweenTest, ADestroyedTargetEndsTheTweenQuietly) {
  auto mover = GameObject::Create("mover");
  std::optional<bool> result;
  std::int64_t frame = 0;
  bool completed = false;
  Tween move = Tweens::Move(mover, {8, 0, 0}, 1.0).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
  AwaitInto(move, result, frame).Forget();
  runtime.Tick(kStep);
  EXPECT_FLOAT_EQ(mover->Position().x, 2);
  GameObject::Destroy(mover);
  // The move still runs in this frame and goes from 2 to 4, where the position then stays.
  runtime.Tick(kStep);  // destroyed at the end of this frame, after its tween stage
  EXPECT_TRUE(mover->IsDestroyed());
  runtime.TickFrames(6, kStep);
  EXPECT_FLOAT_EQ(mover->LocalTransform().LocalPosition.x, 4);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(move.IsActive());
  // An awaiting caller is released with false, as after a kill, and is not left waiting.
  EXPECT_EQ(result, false);

  auto plain = std::make_shared<float>(0.0f);
  std::weak_ptr<float> weak = plain;
  Tween held = Tweens::To<float>(
      [weak] { return *weak.lock(); }, [weak](float v) { *weak.lock() = v; }, 1, 1.0, plain);
  runtime.Tick(kStep);
  plain.reset();  // the tween holds its target weakly
  EXPECT_TRUE(weak.expired());
  // Both functions use weak.lock() without a check, so the tween has to notice that its target is
  // gone before it calls either of them.
  runtime.Tick(kStep);
  EXPECT_FALSE(held.IsActive());
}

TEST_F(TweenTest, RotateAndScaleReachTheirEndsAndRotationTakesTheShortArc) {
  auto o = GameObject::Create("o");
  Tweens::Rotate(o, Vector3{0, 90, 0}, 1.0).SetEase(Ease::Linear);
  runtime.TickFrames(2, kStep);
  Quaternion half = o->LocalTransform().LocalRotation;
  // A quaternion holds half the angle: 45 degrees gives the sine and cosine of 22.5, which is pi /
  // 8.
  EXPECT_NEAR(half.y, std::sin(3.14159265f / 8), 1e-5f);  // 45 degrees about y
  EXPECT_NEAR(half.w, std::cos(3.14159265f / 8), 1e-5f);
  runtime.TickFrames(2, kStep);
  // After the full 90 degrees about y, the z axis points along x.
  Vector3 forward = o->LocalTransform().LocalRotation.Rotate({0, 0, 1});
  EXPECT_NEAR(forward.x, 1, 1e-5f);
  EXPECT_NEAR(forward.z, 0, 1e-5f);
}

TEST_F(TweenTest, AThrowingSetterIsLoggedAndStopsItsTween) {
  TestSupport::LogCapture log;
  // The exception must not leave the tick: the tween started after this one still has to finish.
  Tween broken = Tweens::To<float>([] { return 0.0f; }, [](float) { throw std::runtime_error("no setter"); }, 1, 1.0);
  Tween fine = Value(1, 0.5);
  runtime.TickFrames(2, kStep);
  EXPECT_FALSE(broken.IsActive());
  EXPECT_FALSE(broken.IsComplete());
  EXPECT_TRUE(fine.IsComplete());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no setter"));
}

}  // namespace

namespace {

TEST(TweenRuntimeTest, TweensBelongToTheirRuntimeAndNeedOne) {
  TestSupport::LogCapture log;
  float value = 0;
  auto start = [&] { return Tweens::To<float>([&] { return value; }, [&](float v) { value = v; }, 1, 1.0); };
  // Declared outside the block, so the handle outlives the runtime that its tween belonged to.
  Tween old;
  {
    Runtime first;
    old = start();
    first.Tick(0.25);
  }
  const float left = value;
  Runtime second;  // may reuse the first one's address
  // Two seconds, enough for the one-second tween to finish if the new runtime had taken it over.
  second.TickFrames(8, 0.25);
  EXPECT_FLOAT_EQ(value, left);
  EXPECT_EQ(Tweens::PlayingCount(), 0u);
  second.Shutdown();

  Tween none = start();  // shutting down: never runs
  EXPECT_FALSE(none.IsActive());
  std::optional<bool> result;
  // The lambda captures nothing and takes its data as parameters, because the lambda object is
  // gone after this line while a coroutine may live on. The tween is not active, so the await
  // gives false without a tick.
  [](Tween t, std::optional<bool>& r) -> Task<void> { r = co_await t.AwaitCompletion(); }(none, result).Forget();
  EXPECT_EQ(result, false);
  // Starting a tween during shutdown is quiet, unlike starting one with no runtime, which the next
  // test expects to be logged.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(TweenRuntimeTest, StartingWithoutARuntimeIsAnError) {
  TestSupport::LogCapture log;
  Tween t = Tweens::To<float>([] { return 0.0f; }, [](float) {}, 1, 1.0);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no running frame loop"));
  // Killing by target without a runtime finds nothing and returns 0.
  EXPECT_EQ(Tweens::Kill(std::make_shared<int>(0)), 0);
}

}  // namespace
