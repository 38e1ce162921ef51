#pragma once
// Task<T>: a C++20 coroutine on the frame loop.
//  - Eager: the body runs synchronously until its first real suspension.
//  - Awaiting a finished task continues synchronously.
//  - An exception is stored and rethrown at the co_await; one that nobody awaits is logged as
//    an error (cancellation excepted).
//  - Dropping a Task does not stop it: the coroutine runs on and frees itself when done.
// Only one coroutine may await a given task.
#include "engine/kernel/Log.h"

#include <coroutine>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Engine {

// Thrown at an await whose cancellation token was cancelled, or when the runtime shuts down.
class OperationCanceledException : public std::runtime_error {
 public:
  OperationCanceledException() : std::runtime_error("The operation was canceled.") {}
};

template <typename T = void>
class Task;

namespace Detail {

void ReportUnobservedException(const std::exception_ptr& exception);

struct TaskPromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr exception;
  bool detached = false;
  bool observed = false;

  std::suspend_never initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { exception = std::current_exception(); }

  template <typename Promise>
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> self) noexcept {
      auto& p = self.promise();
      if (p.continuation) return p.continuation;
      if (p.detached) {
        if (p.exception && !p.observed) ReportUnobservedException(p.exception);
        self.destroy();
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
};

template <typename T>
struct TaskPromise : TaskPromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  FinalAwaiter<TaskPromise> final_suspend() noexcept { return {}; }
  template <typename U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
  T Take() {
    observed = true;
    if (exception) std::rethrow_exception(exception);
    return std::move(*value);
  }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
  Task<void> get_return_object() noexcept;
  FinalAwaiter<TaskPromise> final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void Take() {
    observed = true;
    if (exception) std::rethrow_exception(exception);
  }
};

}  // namespace Detail

template <typename T>
class [[nodiscard]] Task {
 public:
  using promise_type = Detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : _handle(h) {}
  Task(Task&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Release();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Release(); }

  bool IsValid() const { return static_cast<bool>(_handle); }
  bool IsDone() const { return !_handle || _handle.done(); }
  bool HasException() const { return _handle && _handle.done() && _handle.promise().exception; }
  // The result of a finished task (rethrows its exception).
  T Result() { return _handle.promise().Take(); }

  // Lets the task run on by itself; it frees itself when done.
  void Forget() { Release(); }

  auto operator co_await() & noexcept { return Awaiter{_handle}; }
  auto operator co_await() && noexcept { return Awaiter{_handle}; }

 private:
  struct Awaiter {
    Handle handle;
    bool await_ready() const noexcept { return !handle || handle.done(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept { handle.promise().continuation = awaiting; }
    T await_resume() {
      if (!handle) throw std::logic_error("awaited an empty task");
      return handle.promise().Take();
    }
  };

  void Release() {
    if (!_handle) return;
    auto& p = _handle.promise();
    if (_handle.done()) {
      if (p.exception && !p.observed) Detail::ReportUnobservedException(p.exception);
      _handle.destroy();
    } else {
      p.detached = true;
    }
    _handle = {};
  }

  Handle _handle;
};

namespace Detail {
template <typename T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
}  // namespace Detail

// A finished task with a value, for functions that return Task on a synchronous path.
template <typename T>
Task<T> FromResult(T value) {
  co_return value;
}
inline Task<void> CompletedTask() { co_return; }

}  // namespace Engine
