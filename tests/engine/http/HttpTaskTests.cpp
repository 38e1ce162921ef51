// Requests awaited from tasks on the frame loop: results, watched awaits, cancellation by
// token, and a runtime that stops while a request is outstanding.
#include "HttpTestFixture.h"

#include "engine/kernel/Await.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <stdexcept>
#include <vector>

namespace HttpTests {
namespace {

using Engine::HttpOutcome;
using TestSupport::HttpFault;
using Journal = std::vector<std::string>;

class HttpTaskTest : public HttpFixture {
 protected:
  // Ticks frames until the task is done, waiting on the request between frames.
  template <typename T>
  void TickUntilDone(Engine::Task<T>& task, const Engine::HttpRequest& request) {
    // Each round waits at most 200 ms, so a request that hangs fails the check below after about
    // 20 seconds instead of blocking the run. Wait lets the transfer progress, but only a tick can
    // resume the task.
    for (int i = 0; i < 100 && !task.IsDone(); ++i) {
      request.Wait(200ms);
      runtime.Tick();
    }
    ASSERT_TRUE(task.IsDone());
  }
};

Engine::Task<Engine::HttpResponse> Await(Engine::HttpRequest request) { co_return co_await request; }

// A coroutine function rather than a lambda: its frame keeps what it was given, where a
// lambda's captures would die with a temporary closure.
Engine::Task<void> AwaitNotingCancel(Engine::HttpRequest request, bool& cancelled) {
  try {
    co_await request;
  } catch (const Engine::OperationCanceledException&) {
    // The flag belongs to the caller and is written by reference, so it has to outlive the task.
    cancelled = true;
  }
}

TEST_F(HttpTaskTest, AwaitedRequestResumesOnTheFrameLoopWithTheResponse) {
  auto request = client->Get(Url("sub/small.txt"));
  auto task = Await(request);
  EXPECT_FALSE(task.IsDone()) << "a request never completes inside the call";
  TickUntilDone(task, request);
  auto response = task.Result();
  EXPECT_EQ(response.Outcome, HttpOutcome::Success);
  EXPECT_EQ(response.Body, "hello");
}

// Where in a frame the await begins; the answer is in before it, in every case.
enum class AwaitFrom { Outside, FrameDelay, WaitUntil, UpdateTiming, LastPostLate, EndOfFrame };

Engine::Task<void> AwaitAnsweredRequest(Engine::HttpRequest request, AwaitFrom from, bool watched, Journal& journal) {
  // Each case runs on its own runtime, so the frame numbers in the journal are taken from the
  // current one and not from the fixture's.
  auto& runtime = Engine::Runtime::Current();
  switch (from) {
    case AwaitFrom::Outside: break;
    case AwaitFrom::FrameDelay: co_await Engine::NextFrame(); break;
    case AwaitFrom::WaitUntil: {
      auto once = Engine::WaitUntil([] { return true; });
      co_await once;
      break;
    }
    case AwaitFrom::UpdateTiming: co_await Engine::Yield(Engine::Timing::Update); break;
    case AwaitFrom::LastPostLate: co_await Engine::Yield(Engine::Timing::LastPostLateUpdate); break;
    case AwaitFrom::EndOfFrame: co_await Engine::Yield(Engine::Timing::EndOfFrame); break;
  }
  // Blocks inside the stage the switch arrived at, without ending the frame. The answer is
  // therefore in before the await starts, and the frame of resumption depends on the stage alone.
  EXPECT_TRUE(request.Wait(10s));
  journal.push_back(fmt::format("await {}", runtime.Time().FrameCount));
  // The unwatched cases go through the same call with a watcher that writes nothing, so their
  // journals differ only by the missing "watch" entry.
  auto transfer = request.Watching([&] {
    if (watched) journal.push_back(fmt::format("watch {}", runtime.Time().FrameCount));
  });
  const Engine::HttpResponse response = co_await transfer;
  journal.push_back(fmt::format("resume {} {}", runtime.Time().FrameCount, response.Body));
}

TEST_F(HttpTaskTest, AnAnswerInBeforeTheAwaitIsTakenUpAtTheNextFramesUpdateStage) {
  struct Case {
    const char* name;
    AwaitFrom from;
    bool watched;
    Journal expected;
  };
  // Ticked once before each case, so "outside" is after frame 1. The frame-delay, wait-until
  // and update-timing awaits begin inside an update stage, before that stage's polls.
  const Case cases[] = {
      {"outside a frame", AwaitFrom::Outside, false, {"await 1", "resume 2 hello"}},
      {"frame delay", AwaitFrom::FrameDelay, false, {"await 2", "resume 3 hello"}},
      {"wait-until", AwaitFrom::WaitUntil, false, {"await 2", "resume 3 hello"}},
      {"update timing", AwaitFrom::UpdateTiming, false, {"await 2", "resume 3 hello"}},
      {"last post-late", AwaitFrom::LastPostLate, false, {"await 2", "resume 3 hello"}},
      {"end of frame", AwaitFrom::EndOfFrame, false, {"await 2", "resume 3 hello"}},
      {"watched, frame delay", AwaitFrom::FrameDelay, true, {"await 2", "watch 3", "resume 3 hello"}},
      {"watched, outside", AwaitFrom::Outside, true, {"await 1", "watch 2", "resume 2 hello"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new runtime restarts the frame count, and the single tick brings it to 1, the number the
    // expected journals start from. It is declared before the task, so the task is destroyed
    // first.
    Engine::Runtime inner;
    inner.Tick();
    Journal journal;
    auto request = client->Get(Url("sub/small.txt"));
    auto task = AwaitAnsweredRequest(request, c.from, c.watched, journal);
    // The slowest case needs two ticks, to frame 3. The bound of four turns a lost resumption into
    // a failure instead of an endless loop.
    for (int i = 0; i < 4 && !task.IsDone(); ++i) inner.Tick();
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(journal, c.expected);
  }
}

// The await returns normally for a status 500, so callers must look at Outcome; cancellation and a
// throwing watcher are the cases in these tests that surface as exceptions.
TEST_F(HttpTaskTest, FailuresAreResultsNotExceptions) {
  HttpFault fail;
  fail.status = 500;
  server->AddFault("data.bin", fail);
  auto request = client->Get(Url("data.bin"));
  auto task = Await(request);
  TickUntilDone(task, request);
  EXPECT_EQ(task.Result().Outcome, HttpOutcome::HttpError);
}

TEST_F(HttpTaskTest, CancelledTokenAbortsTheDownloadAndThrowsAtTheAwait) {
  HttpFault stall;
  stall.stallAfterBytes = 1000;
  server->AddFault("data.bin", stall);
  Engine::CancellationTokenSource source;
  auto request = client->Download(Url("data.bin"), Out("data.bin"), {}, source.Token());
  bool cancelled = false;
  auto task = AwaitNotingCancel(request, cancelled);
  // Cancelling only after 1000 bytes have arrived puts the abort in the middle of the body, so the
  // two file checks at the end cover a download that had really begun.
  ASSERT_TRUE(WaitForBytes(request, 1000));
  runtime.Tick();
  source.Cancel();
  TickUntilDone(task, request);
  EXPECT_TRUE(cancelled);
  // The task and the transfer are checked apart: the await has thrown, and the request must also
  // reach its own end before its response can be read.
  ASSERT_TRUE(request.Wait(10s));
  EXPECT_EQ(request.Response().Outcome, HttpOutcome::Aborted);
  EXPECT_FALSE(fs::exists(Out("data.bin")));
  EXPECT_FALSE(fs::exists(Out("data.bin.part")));
}

TEST_F(HttpTaskTest, TokenCancelledBeforeSendingSendsNothing) {
  Engine::CancellationTokenSource source;
  source.Cancel();
  auto request = client->Get(Url("data.bin"), {}, source.Token());
  ASSERT_TRUE(request.Wait(10s));
  EXPECT_EQ(request.Response().Outcome, HttpOutcome::Aborted);
  bool cancelled = false;
  auto task = AwaitNotingCancel(request, cancelled);
  // No frame is ticked in this test, so the cancellation has to reach the await during the call
  // that starts the task.
  EXPECT_TRUE(task.IsDone());
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(server->RequestCount("data.bin"), 0);
}

TEST_F(HttpTaskTest, AWatchedAwaitCallsItsWatcherEachFrameFromTheNextOne) {
  HttpFault stall;
  stall.stallAfterBytes = 1000;
  server->AddFault("data.bin", stall);
  auto request = client->Get(Url("data.bin"));
  std::int64_t began = 0;
  std::vector<std::int64_t> watched;
  // Named: the coroutine reads its captures after it first suspends.
  auto body = [&]() -> Engine::Task<Engine::HttpResponse> {
    co_await Engine::NextFrame();  // the await begins inside an update stage
    began = runtime.Time().FrameCount;
    auto transfer = request.Watching([&] { watched.push_back(runtime.Time().FrameCount); });
    co_return co_await transfer;
  };
  auto task = body();
  ASSERT_TRUE(WaitForBytes(request, 1000));
  // The stall keeps the request open during these ticks. The first tick begins the await and the
  // next three call the watcher, which gives the minimum of three entries checked below before the
  // body is released.
  for (int i = 0; i < 4; ++i) runtime.Tick();
  server->ReleaseStalls();
  TickUntilDone(task, request);
  EXPECT_EQ(task.Result().Body, Data());
  ASSERT_GE(watched.size(), 3u);
  EXPECT_EQ(watched.front(), began + 1) << "the frame the await began in is not the request's";
  // Consecutive numbers show one call per frame: a skipped frame would leave a gap and a second
  // call in the same frame would repeat a number.
  for (std::size_t i = 1; i < watched.size(); ++i) EXPECT_EQ(watched[i], watched[i - 1] + 1);
}

TEST_F(HttpTaskTest, AWatcherEndsTheAwaitByAbortingOrByThrowing) {
  for (bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "throws" : "aborts");
    HttpFault stall;
    stall.stallAfterBytes = 1000;
    server->AddFault("data.bin", stall);
    auto request = client->Download(Url("data.bin"), Out("data.bin"));
    std::optional<Engine::HttpOutcome> outcome;
    std::string thrown;
    auto body = [&]() -> Engine::Task<void> {
      // The watcher runs on the frame loop, so nothing happens until the first tick. Aborting lets
      // the await return a response with Aborted, while throwing carries the exception out through
      // co_await into the task's own handler.
      auto transfer = request.Watching([&] {
        if (throws) throw std::runtime_error("watchdog");
        request.Abort();
      });
      try {
        outcome = (co_await transfer).Outcome;
      } catch (const std::runtime_error& e) {
        thrown = e.what();
      }
    };
    auto task = body();
    ASSERT_TRUE(WaitForBytes(request, 1000));
    TickUntilDone(task, request);
    EXPECT_EQ(thrown, throws ? "watchdog" : "");
    // The throw leaves the co_await before the assignment, so the optional stays empty in that
    // round.
    EXPECT_EQ(outcome, throws ? std::nullopt : std::optional(HttpOutcome::Aborted));
    // In the throwing round this is the test's first call to Abort; in the other it repeats the
    // watcher's call, and the outcome has to stay Aborted.
    request.Abort();
    EXPECT_EQ(Finish(request).Outcome, HttpOutcome::Aborted);
    EXPECT_FALSE(fs::exists(Out("data.bin.part")));
    server->ReleaseStalls();
  }
}

TEST_F(HttpTaskTest, RuntimeShutdownUnwindsATaskWaitingOnTheNetwork) {
  HttpFault stall;
  stall.stallBeforeHeaders = true;
  server->AddFault("data.bin", stall);
  // Both the request and the flag are declared outside the block because they are read after the
  // inner runtime is gone.
  Engine::HttpRequest request;
  bool unwound = false;
  {
    Engine::Runtime inner;
    request = client->Get(Url("data.bin"));
    // The test keeps no handle to the task, so destroying the runtime is what has to end it, by
    // throwing the cancellation at its await.
    AwaitNotingCancel(request, unwound).Forget();
    inner.Tick();
  }
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(request.IsDone()) << "the transfer itself belongs to the client";
  request.Abort();
  EXPECT_EQ(Finish(request).Outcome, HttpOutcome::Aborted);
}

}  // namespace
}  // namespace HttpTests
