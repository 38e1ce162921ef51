/*
 * Steps coroutines from one list of waits. A step resumes a handle, which runs until it waits
 * again or ends; a wait made meanwhile is stored with the stepping routine's state, and a later
 * stage of the frame loop picks the due ones and steps them. A routine that ended or was stopped
 * goes through Finish.
 */
#include "engine/kernel/Routine.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

namespace Engine {

RoutineRunner& CurrentRoutineRunner() { return Runtime::Current().Routines(); }

std::shared_ptr<RoutineState> RoutineRunner::Start(Routine routine) {
  auto state = std::make_shared<RoutineState>(std::move(routine));
  Step(state, state->_root.GetHandle());
  return state;
}

void RoutineRunner::Step(const std::shared_ptr<RoutineState>& state, std::coroutine_handle<> handle) {
  // Starting a routine from inside another nests steps, so the outer one is put back afterwards
  // for its later waits.
  auto previous = std::exchange(_current, state);
  state->_stepping = true;
  handle.resume();
  state->_stepping = false;
  _current = std::move(previous);
  if (state->_stopped || state->_root.IsDone()) Finish(state);
}

void RoutineRunner::Finish(const std::shared_ptr<RoutineState>& state) {
  if (!state->_stopped) {
    if (auto h = state->_root.GetHandle(); h && h.promise().exception) {
      try {
        std::rethrow_exception(h.promise().exception);
      } catch (const std::exception& e) {
        Log::Error("Routine failed: {}", e.what());
      } catch (...) {
        Log::Error("Routine failed with an unknown exception");
      }
    }
  }
  state->_stopped = true;
  // Frees the coroutine frame. Handles still in the wait list now dangle, but the stages skip them
  // because the state is stopped or gone.
  state->_root = Routine();
  auto awaiting = std::move(state->_awaitingTasks);
  state->_awaitingTasks.clear();
  for (auto h : awaiting) h.resume();
}

void RoutineRunner::Stop(const std::shared_ptr<RoutineState>& state) {
  if (!state || state->_stopped) return;
  state->_stopped = true;
  // A routine stopping itself is still executing in its frame, so Step finishes it once resume
  // returns.
  if (!state->_stepping) Finish(state);
}

void RoutineRunner::WaitFrame(std::coroutine_handle<> h) {
  _entries.push_back({Kind::Frame, h, _current, _frame + 1, 0});
}

void RoutineRunner::WaitSeconds(std::coroutine_handle<> h, double seconds) {
  // Zero seconds still waits a frame: at frame 10 and time 2.0, a 0.5 wait is due from frame 11
  // once time reaches 2.5.
  _entries.push_back({Kind::Seconds, h, _current, _frame + 1, _time + seconds});
}

void RoutineRunner::WaitEnd(std::coroutine_handle<> h) {
  _entries.push_back({Kind::EndOfFrame, h, _current, _frame, 0});
}

void RoutineRunner::RunRoutineStage() {
  const std::int64_t frame = _frame;
  const double time = _time;
  std::vector<Entry> due;
  std::vector<Entry> later;
  for (auto& e : _entries) {
    bool ready = e.kind == Kind::Frame ? e.frame <= frame : e.kind == Kind::Seconds && e.frame <= frame && e.due <= time;
    (ready ? due : later).push_back(std::move(e));
  }
  // Replaced before stepping, because steps append new waits to this list.
  _entries = std::move(later);
  for (auto& e : due)
    if (auto s = e.state.lock(); s && !s->_stopped) Step(s, e.handle);
}

void RoutineRunner::RunEndOfFrame() {
  const std::int64_t frame = _frame;
  std::vector<Entry> due;
  std::vector<Entry> later;
  for (auto& e : _entries) (e.kind == Kind::EndOfFrame && e.frame <= frame ? due : later).push_back(std::move(e));
  _entries = std::move(later);
  for (auto& e : due)
    if (auto s = e.state.lock(); s && !s->_stopped) Step(s, e.handle);
}

}  // namespace Engine
