/*
 * Runs work on worker threads and checks that its result, or its exception, reaches the awaiting
 * task on the main thread. The first two tests wait until pending work is idle and then tick,
 * because a finished job is taken up by a frame. The last one lets the runtime go out of scope
 * around a job still held up and expects the task to be resumed all the same.
 */
#include "engine/kernel/Await.h"
#include "engine/kernel/PendingWork.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Engine;

namespace {

TEST(Jobs, ResultArrivesOnTheMainThreadAtAnUpdateStage) {
  TestSupport::LogCapture log;
  Runtime runtime;
  const auto mainThread = std::this_thread::get_id();
  std::thread::id workerThread;
  int result = 0;
  bool resumedOnMain = false;
  // A coroutine lambda's captures live in the closure, so the closure must outlive the task.
  auto body = [&]() -> Task<void> {
    result = co_await runtime.RunOnWorker([&] {
      workerThread = std::this_thread::get_id();
      return 41 + 1;
    });
    resumedOnMain = std::this_thread::get_id() == mainThread;
  };
  auto t = body();
  // The frame loop is never blocked: the job ends on its own, then a frame takes its result up.
  ASSERT_TRUE(PendingWork::WaitIdle(std::chrono::seconds(30)));
  // The limit on frames makes a result that never arrives fail the check below instead of looping
  // forever.
  for (int i = 0; i < 3 && !t.IsDone(); ++i) runtime.Tick();
  ASSERT_TRUE(t.IsDone());
  EXPECT_EQ(result, 42);
  EXPECT_NE(workerThread, mainThread);
  EXPECT_TRUE(resumedOnMain);
}

TEST(Jobs, ExceptionOfAJobIsRethrownInTheAwaitingTask) {
  TestSupport::LogCapture log;
  Runtime runtime;
  std::string caught;
  auto body = [&]() -> Task<void> {
    try {
      // The return type is spelled out because a body that only throws would otherwise be deduced
      // as void.
      co_await runtime.RunOnWorker([]() -> int { throw std::runtime_error("disk full"); });
    } catch (const std::exception& e) {
      caught = e.what();
    }
  };
  auto t = body();
  ASSERT_TRUE(PendingWork::WaitIdle(std::chrono::seconds(30)));
  for (int i = 0; i < 3 && !t.IsDone(); ++i) runtime.Tick();
  EXPECT_EQ(caught, "disk full");
}

TEST(Jobs, ShutdownWaitsForRunningJobsAndResumesTheirTasks) {
  TestSupport::LogCapture log;
  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
  bool resumed = false;
  {
    RuntimeOptions options;
    // With a single worker, the job below occupies the whole pool until it is released.
    options.WorkerThreads = 1;
    Runtime runtime(options);
    auto job = runtime.RunOnWorker([&] {
      started = true;
      while (!release) std::this_thread::yield();
    });
    // The job and the reference are passed as parameters, which the coroutine keeps in its own
    // frame, so the temporary closure may die at once. The flag is declared outside the block and
    // outlives the runtime.
    [](Job<void> j, bool& r) -> Task<void> {
      co_await j;
      r = true;
    }(job, resumed).Forget();
    runtime.Tick();
    while (!started) std::this_thread::yield();
    // Released only now, with no tick to follow, so it falls to the runtime's destructor to wait
    // for the job and resume the task.
    release = true;
  }
  EXPECT_TRUE(resumed);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
