// Requests awaited from tasks on the frame loop: results, cancellation by token, and a runtime
// that stops while a request is outstanding.
#include "HttpTestFixture.h"

#include "engine/kernel/Await.h"

namespace HttpTests {
namespace {

using Engine::HttpOutcome;
using TestSupport::HttpFault;

class HttpTaskTest : public HttpFixture {
 protected:
  // Ticks frames until the task is done, waiting on the request between frames.
  template <typename T>
  void TickUntilDone(Engine::Task<T>& task, const Engine::HttpRequest& request) {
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

TEST_F(HttpTaskTest, AwaitingAFinishedRequestContinuesAtOnce) {
  auto request = client->Get(Url("sub/small.txt"));
  ASSERT_TRUE(request.Wait(10s));
  auto task = Await(request);
  ASSERT_TRUE(task.IsDone());
  EXPECT_EQ(task.Result().Body, "hello");
}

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
  ASSERT_TRUE(WaitForBytes(request, 1000));
  runtime.Tick();
  source.Cancel();
  TickUntilDone(task, request);
  EXPECT_TRUE(cancelled);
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
  EXPECT_TRUE(task.IsDone());
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(server->RequestCount("data.bin"), 0);
}

TEST_F(HttpTaskTest, RuntimeShutdownUnwindsATaskWaitingOnTheNetwork) {
  HttpFault stall;
  stall.stallBeforeHeaders = true;
  server->AddFault("data.bin", stall);
  Engine::HttpRequest request;
  bool unwound = false;
  {
    Engine::Runtime inner;
    request = client->Get(Url("data.bin"));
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
