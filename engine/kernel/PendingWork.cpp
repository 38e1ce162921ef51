/*
 * Keeps one mutex-guarded count shared by every thread; an End that brings it to zero wakes the
 * threads blocked in WaitIdle.
 */
#include "engine/kernel/PendingWork.h"

#include <condition_variable>
#include <mutex>

namespace Engine::PendingWork {

namespace {

struct State {
  std::mutex mutex;
  std::condition_variable idle;
  int count = 0;
};

State& Shared() {
  static State state;
  return state;
}

}  // namespace

void Begin() {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  ++s.count;
}

void End() {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if (--s.count == 0) s.idle.notify_all();
}

int Count() {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  return s.count;
}

bool WaitIdle(std::chrono::milliseconds bound) {
  State& s = Shared();
  std::unique_lock lock(s.mutex);
  // The count is tested before sleeping too, so with nothing pending this returns true at once.
  return s.idle.wait_for(lock, bound, [&] { return s.count == 0; });
}

}  // namespace Engine::PendingWork
