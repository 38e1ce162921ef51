/*
 * Resumes suspended coroutines once a frame, a delay, a predicate, a worker thread or a
 * cancellation says so. Each wait is a shared waiter placed in a queue, and also in the cancelled
 * queue when its token fires; whichever entry reaches Resume first wins. RunUpdate drains the
 * queues in a fixed order, and each drain takes its due entries out before resuming, because a
 * resumed coroutine may queue new waits.
 */
#include "engine/kernel/Scheduler.h"

#include <algorithm>

namespace Engine {

Scheduler::WaiterRef Scheduler::MakeWaiter(std::coroutine_handle<> handle, const CancellationToken& token) {
  auto waiter = std::make_shared<Waiter>();
  waiter->handle = handle;
  waiter->token = token;
  Track(waiter);
  return waiter;
}

void Scheduler::Track(const WaiterRef& waiter) {
  if (!waiter->token.CanBeCanceled()) return;
  // A weak reference, since the waiter holds the token that holds this callback. Cancelling only
  // queues the waiter, which RunUpdate resumes later; _cancelled has no lock, so tokens must be
  // cancelled on the scheduler's thread.
  std::weak_ptr<Waiter> weak = waiter;
  waiter->cancelRegistration = waiter->token.Register([this, weak] {
    auto w = weak.lock();
    if (!w || w->done || w->cancelled) return;
    w->cancelled = true;
    _cancelled.push_back(w);
  });
}

bool Scheduler::TimingPassedThisFrame(Timing t) const {
  switch (t) {
    case Timing::Update: return _phase >= FramePhase::Update;
    // Strictly after, unlike the others: a wait queued during PostLate itself is still stamped
    // with the current frame.
    case Timing::LastPostLateUpdate: return _phase > FramePhase::PostLate;
    case Timing::EndOfFrame: return _phase >= FramePhase::EndOfFrame;
  }
  return true;
}

void Scheduler::AtTiming(Timing timing, WaiterRef waiter) {
  // In frame 10 during the Update phase, a wait for Update is stamped 11 and one for
  // LastPostLateUpdate 10.
  std::int64_t frame = _time.FrameCount + (TimingPassedThisFrame(timing) ? 1 : 0);
  _timings[TimingIndex(timing)].push_back({frame, std::move(waiter)});
}

void Scheduler::AfterFrames(int frames, WaiterRef waiter) {
  // Zero or negative counts become 1: in frame 10, both 0 and 1 give frame 11.
  _frames.push_back({_time.FrameCount + std::max(frames, 1), std::move(waiter)});
}

void Scheduler::AfterSeconds(double seconds, WaiterRef waiter) {
  _timed.push({_time.Time + seconds, _time.FrameCount, _sequence++, std::move(waiter)});
}

void Scheduler::WhenTrue(std::function<bool()> predicate, WaiterRef waiter) {
  _predicates.emplace_back(std::move(predicate), std::move(waiter));
}

void Scheduler::PostFromWorker(WaiterRef waiter) {
  std::lock_guard lock(_workerMutex);
  _fromWorkers.push_back(std::move(waiter));
}

void Scheduler::Resume(const WaiterRef& waiter) {
  if (waiter->done) return;
  waiter->done = true;
  if (waiter->cancelRegistration) waiter->token.Unregister(waiter->cancelRegistration);
  waiter->handle.resume();
}

void Scheduler::RunUpdate() {
  std::vector<WaiterRef> ready;
  {
    std::lock_guard lock(_workerMutex);
    // Swapped under the lock and resumed outside it, so a coroutine that posts again does not
    // block on the mutex.
    ready.swap(_fromWorkers);
  }
  for (auto& w : ready) Resume(w);

  auto cancelled = std::move(_cancelled);
  _cancelled.clear();
  for (auto& w : cancelled) Resume(w);

  const std::int64_t frame = _time.FrameCount;
  if (!_frames.empty()) {
    std::vector<FrameEntry> due;
    std::vector<FrameEntry> later;
    for (auto& e : _frames) (e.frame <= frame ? due : later).push_back(std::move(e));
    _frames = std::move(later);
    for (auto& e : due) Resume(e.waiter);
  }

  // A delay never ends in the frame that started it.
  std::vector<TimedEntry> notYet;
  std::vector<WaiterRef> elapsed;
  while (!_timed.empty() && _timed.top().due <= _time.Time) {
    TimedEntry e = _timed.top();
    _timed.pop();
    if (e.waiter->done) continue;
    // A zero delay begun in frame 10 is already due but waits in notYet until frame 11 at the
    // earliest. Pushing it straight back would make this loop pop it again forever.
    if (e.registeredFrame >= frame) notYet.push_back(std::move(e));
    else elapsed.push_back(std::move(e.waiter));
  }
  for (auto& e : notYet) _timed.push(std::move(e));
  for (auto& w : elapsed) Resume(w);

  RunTiming(Timing::Update);

  if (!_predicates.empty()) {
    auto predicates = std::move(_predicates);
    _predicates.clear();
    std::vector<WaiterRef> met;
    for (auto& [predicate, waiter] : predicates) {
      if (waiter->done) continue;
      bool fulfilled = false;
      try {
        fulfilled = predicate();
      } catch (...) {
        // A throwing predicate counts as met; the exception is stored on the waiter, not thrown
        // out of RunUpdate.
        waiter->exception = std::current_exception();
        fulfilled = true;
      }
      if (fulfilled) met.push_back(waiter);
      else _predicates.emplace_back(std::move(predicate), std::move(waiter));
    }
    for (auto& w : met) Resume(w);
  }
}

void Scheduler::RunTiming(Timing timing) {
  auto& queue = _timings[TimingIndex(timing)];
  if (queue.empty()) return;
  std::vector<FrameEntry> due;
  std::vector<FrameEntry> later;
  for (auto& e : queue) (e.frame <= _time.FrameCount ? due : later).push_back(std::move(e));
  queue = std::move(later);
  for (auto& e : due) Resume(e.waiter);
}

void Scheduler::Shutdown() {
  _shuttingDown = true;
  // Repeats because a coroutine resumed as cancelled may wait again. A waiter found in two queues
  // is listed twice, and Resume skips the second.
  for (;;) {
    std::vector<WaiterRef> all = std::move(_cancelled);
    _cancelled.clear();
    {
      std::lock_guard lock(_workerMutex);
      for (auto& w : _fromWorkers) all.push_back(std::move(w));
      _fromWorkers.clear();
    }
    for (auto& e : _frames) all.push_back(std::move(e.waiter));
    _frames.clear();
    for (auto& q : _timings) {
      for (auto& e : q) all.push_back(std::move(e.waiter));
      q.clear();
    }
    for (auto& [p, w] : _predicates) all.push_back(std::move(w));
    _predicates.clear();
    while (!_timed.empty()) {
      all.push_back(_timed.top().waiter);
      _timed.pop();
    }
    std::erase_if(all, [](const WaiterRef& w) { return w->done; });
    if (all.empty()) return;
    for (auto& w : all) w->cancelled = true;
    for (auto& w : all) Resume(w);
  }
}

std::size_t Scheduler::PendingCount() const {
  // Counts queue entries, so a cancelled delay not yet resumed counts twice, in _timed and in
  // _cancelled.
  std::size_t n = _timed.size() + _frames.size() + _predicates.size() + _cancelled.size();
  for (auto& q : _timings) n += q.size();
  std::lock_guard lock(_workerMutex);
  return n + _fromWorkers.size();
}

}  // namespace Engine
