#pragma once
// Awaitables for tasks: delays in game time (seconds, milliseconds) and frames, the next
// frame, a frame-loop timing, wait-until and when-all. Every wait takes an optional
// cancellation token; a cancelled wait throws OperationCanceledException.
#include "engine/kernel/Runtime.h"
#include "engine/kernel/Scheduler.h"
#include "engine/kernel/Task.h"

#include <chrono>
#include <functional>
#include <vector>

namespace Engine {

namespace Detail {
// Registers the suspended coroutine through enqueue(scheduler, waiter).
template <typename Enqueue>
struct WaitAwaiter {
  Enqueue enqueue;
  CancellationToken token;
  Scheduler::WaiterRef waiter;

  bool await_ready() const {
    return token.IsCancellationRequested() || Runtime::Current().Tasks().ShuttingDown();
  }
  void await_suspend(std::coroutine_handle<> handle) {
    Scheduler& s = Runtime::Current().Tasks();
    waiter = s.MakeWaiter(handle, token);
    enqueue(s, waiter);
  }
  void await_resume() const {
    if (!waiter || waiter->cancelled) throw OperationCanceledException();
    if (waiter->exception) std::rethrow_exception(waiter->exception);
  }
};
template <typename Enqueue>
WaitAwaiter<Enqueue> MakeWait(Enqueue enqueue, CancellationToken token) {
  return WaitAwaiter<Enqueue>{std::move(enqueue), std::move(token), nullptr};
}
}  // namespace Detail

// Resumes at the first update stage, in a later frame, whose game time is at least the delay.
inline auto Delay(double seconds, CancellationToken token = {}) {
  return Detail::MakeWait([seconds](Scheduler& s, Scheduler::WaiterRef w) { s.AfterSeconds(seconds, std::move(w)); },
                          std::move(token));
}
inline auto Delay(std::chrono::milliseconds ms, CancellationToken token = {}) {
  return Delay(static_cast<double>(ms.count()) / 1000.0, std::move(token));
}
inline auto DelayMilliseconds(int ms, CancellationToken token = {}) {
  return Delay(std::chrono::milliseconds(ms), std::move(token));
}
// Resumes at the update stage frames later (at least one).
inline auto DelayFrame(int frames, CancellationToken token = {}) {
  return Detail::MakeWait([frames](Scheduler& s, Scheduler::WaiterRef w) { s.AfterFrames(frames, std::move(w)); },
                          std::move(token));
}
inline auto NextFrame(CancellationToken token = {}) { return DelayFrame(1, std::move(token)); }
// Resumes at the next occurrence of the timing: later this frame if it has not passed yet.
inline auto Yield(Timing timing = Timing::Update, CancellationToken token = {}) {
  return Detail::MakeWait([timing](Scheduler& s, Scheduler::WaiterRef w) { s.AtTiming(timing, std::move(w)); },
                          std::move(token));
}
// Checks the predicate at each update stage, from the next one on.
// g++ 12 destroys temporaries of a co_await operand twice: a lambda that captures something with
// a destructor must not be written inside the co_await. Name the wait first:
//   auto ready = WaitUntil([state] { return state->done; });
//   co_await ready;
inline auto WaitUntil(std::function<bool()> predicate, CancellationToken token = {}) {
  return Detail::MakeWait(
      [predicate = std::move(predicate)](Scheduler& s, Scheduler::WaiterRef w) mutable {
        s.WhenTrue(std::move(predicate), std::move(w));
      },
      std::move(token));
}

// Completes when every task has completed; rethrows the first exception in argument order.
inline Task<void> WhenAll(std::vector<Task<void>> tasks) {
  std::exception_ptr first;
  for (auto& t : tasks) {
    try {
      co_await t;
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}
template <typename T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
  std::vector<T> results;
  std::exception_ptr first;
  for (auto& t : tasks) {
    try {
      results.push_back(co_await t);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
  co_return results;
}
template <typename... Tasks>
Task<void> WhenAll(Task<void> first, Tasks... rest) {
  std::vector<Task<void>> all;
  all.push_back(std::move(first));
  (all.push_back(std::move(rest)), ...);
  return WhenAll(std::move(all));
}

}  // namespace Engine
