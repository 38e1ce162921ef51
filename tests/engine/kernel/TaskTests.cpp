/*
 * Drives coroutine tasks by ticking a Runtime by hand and checks in which frame each wait ends.
 * The coroutines report through a journal, flag or counter owned by the test, which is compared
 * between ticks. Coroutine lambdas called on the spot get that state as parameters: the closure is
 * a temporary that dies with its statement, while parameters live in the coroutine frame across
 * suspensions.
 */
#include "engine/kernel/Await.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

using Journal = std::vector<std::string>;

// Members are destroyed in reverse order, so the runtime goes first, while the log and the journal
// that suspended tasks may still refer to are alive.
struct TaskTest : ::testing::Test {
  TestSupport::LogCapture log;
  Journal journal;
  Runtime runtime;
};

Task<int> Immediate(Journal& j) {
  j.push_back("body");
  co_return 7;
}

Task<void> WaitsOneFrame(Journal& j) {
  j.push_back("before");
  co_await NextFrame();
  j.push_back("after");
}

TEST_F(TaskTest, RunsEagerlyToItsFirstSuspensionAndFinishedAwaitsContinueAtOnce) {
  auto t = WaitsOneFrame(journal);
  EXPECT_EQ(journal, (Journal{"before"}));
  EXPECT_FALSE(t.IsDone());
  runtime.Tick();
  EXPECT_EQ(journal, (Journal{"before", "after"}));
  EXPECT_TRUE(t.IsDone());

  journal.clear();
  auto outer = [](Journal& j) -> Task<void> {
    int v = co_await Immediate(j);
    j.push_back("got " + std::to_string(v));
  }(journal);
  EXPECT_TRUE(outer.IsDone());  // no frame was needed
  EXPECT_EQ(journal, (Journal{"body", "got 7"}));
}

TEST_F(TaskTest, DelaysCountGameTimeAndNeverEndInTheFrameThatStartedThem) {
  // Worked example for {0.25, 0.1, 4}: the task starts in frame 1 at 0.1 s and is due at 0.35 s;
  // frame 3 reaches only 0.3 s, frame 4 reaches 0.4 s. Reaching the due time exactly is enough:
  // {1.0, 0.25, 5} starts at 0.25 s and ends at 1.25 s.
  struct Case {
    double delay;
    double dt;
    std::int64_t resumedAtFrame;
  };
  // Ticks start at frame 1, whose game time is dt.
  const Case cases[] = {{0.0, 0.1, 2}, {0.001, 0.1, 2}, {0.25, 0.1, 4}, {1.0, 0.25, 5}, {14.0, 14.0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    // The fixture's runtime exists too but is not ticked here, so the frame numbers read through
    // Runtime::Current() have to come from this one.
    Runtime r;
    r.Tick(c.dt);  // start inside a frame
    std::int64_t resumed = -1;
    auto t = [](double d, std::int64_t& at) -> Task<void> {
      co_await Delay(d);
      at = Runtime::Current().Time().FrameCount;
    }(c.delay, resumed);
    // The limit of ten ticks turns a delay that never ends into a failed comparison with -1
    // instead of an endless loop.
    for (int i = 0; i < 10 && resumed < 0; ++i) r.Tick(c.dt);
    EXPECT_EQ(resumed, c.resumedAtFrame);
  }
}

TEST_F(TaskTest, TimeScaleSlowsDelaysButNotFrameDelays) {
  runtime.SetTimeScale(0.5);
  bool delayed = false;
  bool framed = false;
  auto a = [](bool& d) -> Task<void> {
    co_await Delay(1.0);
    d = true;
  }(delayed);
  auto b = [](bool& f) -> Task<void> {
    co_await DelayFrame(3);
    f = true;
  }(framed);
  runtime.TickFrames(3, 0.5);
  EXPECT_TRUE(framed);
  EXPECT_FALSE(delayed);  // 0.75 s of game time
  // The fourth tick adds another 0.25 s of scaled time and brings the total to exactly 1.0 s.
  runtime.Tick(0.5);
  EXPECT_TRUE(delayed);
}

TEST_F(TaskTest, YieldTimingsRunInFrameOrder) {
  auto t = [](Journal& j) -> Task<void> {
    co_await Yield(Timing::Update);
    j.push_back("update " + std::to_string(Runtime::Current().Time().FrameCount));
    co_await Yield(Timing::LastPostLateUpdate);
    j.push_back("postlate " + std::to_string(Runtime::Current().Time().FrameCount));
    co_await Yield(Timing::EndOfFrame);
    j.push_back("end " + std::to_string(Runtime::Current().Time().FrameCount));
    // Update has already passed when EndOfFrame runs, so this wait ends in the next frame, while
    // the two waits before it ended within frame 1.
    co_await Yield(Timing::Update);
    j.push_back("update " + std::to_string(Runtime::Current().Time().FrameCount));
  }(journal);
  runtime.TickFrames(2);
  EXPECT_EQ(journal, (Journal{"update 1", "postlate 1", "end 1", "update 2"}));
}

TEST_F(TaskTest, WaitUntilAndWhenAll) {
  int counter = 0;
  auto waiter = [](int& c) -> Task<int> {
    co_await WaitUntil([&c] { return c >= 3; });
    co_return c;
  }(counter);
  std::vector<Task<void>> parts;
  // The longest part is neither first nor last, so finishing on the third tick shows that WhenAll
  // waits for all parts and not for the last in the list.
  for (int frames : {1, 3, 2}) parts.push_back([](int n) -> Task<void> { co_await DelayFrame(n); }(frames));
  auto all = WhenAll(std::move(parts));
  for (int i = 0; i < 2; ++i) {
    ++counter;
    runtime.Tick();
  }
  EXPECT_FALSE(waiter.IsDone());
  EXPECT_FALSE(all.IsDone());
  ++counter;
  runtime.Tick();
  EXPECT_TRUE(all.IsDone());
  ASSERT_TRUE(waiter.IsDone());
  EXPECT_EQ(waiter.Result(), 3);
}

TEST_F(TaskTest, ExceptionsAreRethrownAtTheAwaitAndUnobservedOnesAreLogged) {
  auto failing = []() -> Task<int> {
    co_await NextFrame();
    throw std::runtime_error("load failed");
  };
  std::string caught;
  // Capturing by reference works here because the closure is a named local that outlives the
  // coroutine.
  auto body = [&]() -> Task<void> {
    try {
      co_await failing();
    } catch (const std::exception& e) {
      caught = e.what();
    }
  };
  auto outer = body();
  runtime.Tick();
  EXPECT_EQ(caught, "load failed");
  EXPECT_EQ(log.Count(LogLevel::Error), 0);

  // Nobody awaits this one, so its exception has no place to be rethrown and ends up in the log.
  failing().Forget();
  runtime.Tick();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Unhandled exception in a task: load failed"));
}

TEST_F(TaskTest, CancellationEndsTheWaitAtTheNextUpdateWithoutAnError) {
  CancellationTokenSource source;
  std::string outcome = "running";
  auto t = [](CancellationToken token, std::string& out) -> Task<void> {
    try {
      co_await Delay(100.0, token);
      out = "elapsed";
    } catch (const OperationCanceledException&) {
      out = "canceled";
    }
  }(source.Token(), outcome);
  runtime.Tick();
  // Cancel does not resume the task inside the call; the exception is thrown at the await during
  // the next tick.
  source.Cancel();
  EXPECT_EQ(outcome, "running");
  runtime.Tick();
  EXPECT_EQ(outcome, "canceled");

  // An already cancelled token does not suspend at all; a forgotten cancelled task logs nothing.
  [](CancellationToken token) -> Task<void> { co_await NextFrame(token); }(source.Token()).Forget();
  runtime.Tick();
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(TaskTest, TasksOutliveTheComponentThatStartedThem) {
  struct Starter : Component {
    bool* done;
    void Wake() override {
      // The pointer is passed by value into the coroutine frame, so the task does not read the
      // component after it is destroyed.
      [](bool* d) -> Task<void> {
        co_await DelayFrame(2);
        *d = true;
      }(done).Forget();
    }
  };
  bool done = false;
  auto o = GameObject::Create("o");
  // Keeps Wake from running until the done pointer, which has no initial value, is set below.
  o->SetActive(false);
  auto s = o->AddComponent<Starter>();
  s->done = &done;
  o->SetActive(true);
  GameObject::Destroy(o);
  runtime.TickFrames(2);
  EXPECT_FALSE(Alive(o));
  EXPECT_TRUE(done);
}

TEST(TaskShutdown, PendingWaitsAreCancelledAtShutdownAndTheirFramesFreed) {
  TestSupport::LogCapture log;
  int unwound = 0;
  {
    Runtime runtime;
    // Lives as a local in each coroutine, so the count rises only when that coroutine's locals are
    // really destroyed.
    struct Unwind {
      int* n;
      ~Unwind() { ++*n; }
    };
    for (int i = 0; i < 3; ++i) {
      [](int* n) -> Task<void> {
        Unwind guard{n};
        co_await Delay(1e9);
      }(&unwound).Forget();
    }
    auto kept = [](int* n) -> Task<void> {
      Unwind guard{n};
      co_await WaitUntil([] { return false; });
    }(&unwound);
    runtime.Shutdown();
    // Three forgotten tasks and the kept one.
    EXPECT_EQ(unwound, 4);
    EXPECT_TRUE(kept.IsDone());
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
