#pragma once
// Frame-stepped routines, started on a component with StartRoutine. The first step runs at
// once; then a routine waits for the next frame, for seconds of game time, for the end of the
// frame, or for a nested routine (co_await child). A routine stops when its host object is
// deactivated or destroyed, not when only the component is disabled. Tasks can await a
// routine's end through its handle.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

class RoutineState;

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    std::coroutine_handle<> parent;
    std::exception_ptr exception;

    Routine get_return_object() noexcept {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept {
        if (auto parent = self.promise().parent) return parent;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : _handle(h) {}
  Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (_handle) _handle.destroy();
      _handle = std::exchange(o._handle, {});
    }
    return *this;
  }
  ~Routine() {
    if (_handle) _handle.destroy();
  }
  bool IsDone() const { return !_handle || _handle.done(); }
  Handle GetHandle() const { return _handle; }

  // Nested routine: runs the child at once; the parent goes on when the child ends.
  auto operator co_await() noexcept;

 private:
  Handle _handle;
};

// Waits inside a routine.
struct WaitNextFrame {};
struct WaitForSeconds {
  double Seconds;
};
struct WaitEndOfFrame {};

class RoutineState {
 public:
  explicit RoutineState(Routine root) : _root(std::move(root)) {}
  bool IsRunning() const { return !_stopped && !_root.IsDone(); }
  bool IsStopped() const { return _stopped; }

 private:
  friend class RoutineRunner;
  friend class RoutineHandle;
  friend struct RoutineAwaitAccess;
  Routine _root;
  bool _stopped = false;
  bool _stepping = false;
  std::vector<std::coroutine_handle<>> _awaitingTasks;
};

class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> state) : _state(std::move(state)) {}
  bool IsValid() const { return _state != nullptr; }
  bool IsRunning() const { return _state && _state->IsRunning(); }
  const std::shared_ptr<RoutineState>& State() const { return _state; }

  // For tasks: completes when the routine ends or is stopped.
  auto operator co_await() const {
    struct Awaiter {
      std::shared_ptr<RoutineState> state;
      bool await_ready() const { return !state || !state->IsRunning(); }
      void await_suspend(std::coroutine_handle<> h) { state->_awaitingTasks.push_back(h); }
      void await_resume() const {}
    };
    return Awaiter{_state};
  }

 private:
  std::shared_ptr<RoutineState> _state;
};

// Resumes routines at the frame loop's routine and end-of-frame stages.
class RoutineRunner {
 public:
  // Runs the first step; returns the state the host keeps.
  std::shared_ptr<RoutineState> Start(Routine routine);
  void Stop(const std::shared_ptr<RoutineState>& state);

  // Waits of the routine that is stepping now.
  void WaitFrame(std::coroutine_handle<> h);
  void WaitSeconds(std::coroutine_handle<> h, double seconds);
  void WaitEnd(std::coroutine_handle<> h);

  void BeginFrame(std::int64_t frame, double time) {
    _frame = frame;
    _time = time;
  }
  void RunRoutineStage();
  void RunEndOfFrame();
  std::size_t PendingCount() const { return _entries.size(); }

 private:
  enum class Kind { Frame, Seconds, EndOfFrame };
  struct Entry {
    Kind kind;
    std::coroutine_handle<> handle;
    std::weak_ptr<RoutineState> state;
    std::int64_t frame;
    double due;
  };
  void Step(const std::shared_ptr<RoutineState>& state, std::coroutine_handle<> handle);
  void Finish(const std::shared_ptr<RoutineState>& state);

  std::vector<Entry> _entries;
  std::shared_ptr<RoutineState> _current;
  std::int64_t _frame = 0;
  double _time = 0;
};

RoutineRunner& CurrentRoutineRunner();

namespace Detail {
struct RoutineWait {
  int kind;  // 0 frame, 1 seconds, 2 end of frame
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    RoutineRunner& r = CurrentRoutineRunner();
    if (kind == 0) r.WaitFrame(h);
    else if (kind == 1) r.WaitSeconds(h, seconds);
    else r.WaitEnd(h);
  }
  void await_resume() const noexcept {}
};
}  // namespace Detail

inline auto operator co_await(WaitNextFrame) { return Detail::RoutineWait{0, 0}; }
inline auto operator co_await(WaitForSeconds w) { return Detail::RoutineWait{1, w.Seconds}; }
inline auto operator co_await(WaitEndOfFrame) { return Detail::RoutineWait{2, 0}; }

namespace Detail {
struct NestedRoutineAwaiter {
  Routine::Handle child;
  bool await_ready() noexcept { return !child || child.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
    child.promise().parent = parent;
    return child;  // start the child; it hands control back when it waits or ends
  }
  void await_resume() {
    if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
  }
};
}  // namespace Detail

inline auto Routine::operator co_await() noexcept { return Detail::NestedRoutineAwaiter{_handle}; }

}  // namespace Engine
