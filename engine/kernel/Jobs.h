#pragma once
// Worker-thread jobs. A job runs on the worker pool; a task awaits it and resumes on the main
// thread at the next update stage. Jobs must not touch scene objects.
#include "engine/kernel/Scheduler.h"
#include "engine/kernel/Task.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace Engine {

class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // onDropped runs (on the calling thread of Shutdown) for jobs that never started.
  void Submit(std::function<void()> work, std::function<void()> onDropped);
  // A job no frame waits for: the main thread takes its result by blocking, or does the work
  // itself when the job has not started, so when it ends changes nothing a frame sees. Not
  // counted as pending work, so a scripted run does not wait for it before each frame.
  void SubmitAhead(std::function<void()> work);
  // Stops taking jobs, drops those not started and waits for the running ones.
  void Shutdown();
  int ThreadCount() const { return static_cast<int>(_threads.size()); }

 private:
  struct Item {
    std::function<void()> work;
    std::function<void()> onDropped;
    bool counted = true;
  };
  void Push(Item item);
  void Run();
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<Item> _queue;
  std::vector<std::thread> _threads;
  bool _stopping = false;
};

template <typename T>
class Job {
  struct State {
    std::mutex mutex;
    bool done = false;
    bool dropped = false;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr exception;
    Scheduler::WaiterRef waiter;  // set when a task awaits before the job is done
  };

 public:
  bool IsDone() const {
    std::lock_guard lock(_state->mutex);
    return _state->done;
  }

  auto operator co_await() const {
    struct Awaiter {
      std::shared_ptr<State> state;
      Scheduler* scheduler;
      // Never ready at once: a job that happens to end before it is awaited would otherwise go
      // on within the frame that started it, and a slow one a frame later.
      bool await_ready() const { return false; }
      void await_suspend(std::coroutine_handle<> handle) {
        auto waiter = scheduler->MakeWaiter(handle, {});
        std::lock_guard lock(state->mutex);
        if (state->done) scheduler->PostFromWorker(std::move(waiter));
        else state->waiter = std::move(waiter);
      }
      T await_resume() {
        std::lock_guard lock(state->mutex);
        if (state->dropped) throw OperationCanceledException();
        if (state->exception) std::rethrow_exception(state->exception);
        if constexpr (!std::is_void_v<T>) return std::move(*state->value);
      }
    };
    return Awaiter{_state, _scheduler};
  }

  template <typename F>
  static Job Start(WorkerPool& pool, Scheduler& scheduler, F&& work) {
    Job job;
    job._state = std::make_shared<State>();
    job._scheduler = &scheduler;
    auto state = job._state;
    auto finish = [state, &scheduler](bool dropped) {
      std::lock_guard lock(state->mutex);
      state->done = true;
      state->dropped = dropped;
      if (state->waiter) scheduler.PostFromWorker(std::move(state->waiter));
    };
    pool.Submit(
        [state, finish, work = std::forward<F>(work)]() mutable {
          try {
            if constexpr (std::is_void_v<T>) work();
            else state->value.emplace(work());
          } catch (...) {
            state->exception = std::current_exception();
          }
          finish(false);
        },
        [finish] { finish(true); });
    return job;
  }

 private:
  std::shared_ptr<State> _state;
  Scheduler* _scheduler = nullptr;
};

}  // namespace Engine
