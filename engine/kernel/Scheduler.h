#pragma once
// Resumes suspended tasks at their frame-loop stage. Every wait is a Waiter; a wait that is
// cancelled (token or shutdown) resumes at the next update stage and throws there.
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/Time.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <vector>

namespace Engine {

// Points of the frame a task can wait for.
enum class Timing { Update, LastPostLateUpdate, EndOfFrame };

// Where the frame loop is; the scheduler uses it to tell "later this frame" from "next frame".
enum class FramePhase { Outside, Input, Early, Update, Routines, Late, PostLate, Render, EndOfFrame };

class Scheduler {
 public:
  struct Waiter {
    std::coroutine_handle<> handle;
    CancellationToken token;
    int cancelRegistration = 0;
    bool done = false;
    bool cancelled = false;
    std::exception_ptr exception;  // from a WaitUntil predicate
  };
  using WaiterRef = std::shared_ptr<Waiter>;

  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  WaiterRef MakeWaiter(std::coroutine_handle<> handle, const CancellationToken& token);

  void AtTiming(Timing timing, WaiterRef waiter);
  void AfterFrames(int frames, WaiterRef waiter);
  void AfterSeconds(double seconds, WaiterRef waiter);
  void WhenTrue(std::function<bool()> predicate, WaiterRef waiter);
  // Thread-safe: the waiter resumes on the main thread at the next update stage.
  void PostFromWorker(WaiterRef waiter);

  // Called by the frame loop.
  void BeginFrame(const TimeState& time) { _time = time; }
  void SetPhase(FramePhase phase) { _phase = phase; }
  FramePhase Phase() const { return _phase; }
  const TimeState& Time() const { return _time; }
  void RunUpdate();
  void RunTiming(Timing timing);

  bool ShuttingDown() const { return _shuttingDown; }
  // Cancels every wait, and every wait made while doing so, until none remains.
  void Shutdown();
  std::size_t PendingCount() const;

 private:
  struct TimedEntry {
    double due;
    std::int64_t registeredFrame;
    std::uint64_t sequence;
    WaiterRef waiter;
    bool operator>(const TimedEntry& o) const {
      return due != o.due ? due > o.due : sequence > o.sequence;
    }
  };
  struct FrameEntry {
    std::int64_t frame;
    WaiterRef waiter;
  };
  void Resume(const WaiterRef& waiter);
  void Track(const WaiterRef& waiter);
  static int TimingIndex(Timing t) { return static_cast<int>(t); }
  bool TimingPassedThisFrame(Timing t) const;

  TimeState _time;
  FramePhase _phase = FramePhase::Outside;
  bool _shuttingDown = false;
  std::uint64_t _sequence = 0;
  std::priority_queue<TimedEntry, std::vector<TimedEntry>, std::greater<>> _timed;
  std::vector<FrameEntry> _frames;
  std::vector<FrameEntry> _timings[3];
  std::vector<std::pair<std::function<bool()>, WaiterRef>> _predicates;
  std::vector<WaiterRef> _cancelled;
  mutable std::mutex _workerMutex;
  std::vector<WaiterRef> _fromWorkers;
};

}  // namespace Engine
