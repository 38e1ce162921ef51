/*
 * Runs jobs one at a time on a thread that the constructor starts. Post and Stop change the shared
 * queue and flag under one mutex and then wake Run, which sleeps until either gives it something
 * to do.
 */
#pragma once
// One thread that runs posted jobs in order; Stop runs what is left and joins.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Engine::Detail {

class SerialQueue {
 public:
  SerialQueue() : _thread([this] { Run(); }) {}
  ~SerialQueue() { Stop(); }
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void Post(std::function<void()> job) {
    {
      std::lock_guard lock(_mutex);
      _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
  }

  void Stop() {
    {
      std::lock_guard lock(_mutex);
      if (_stopping) return;
      _stopping = true;
    }
    _wake.notify_one();
    // Joined with the mutex released, since Run needs it to take the remaining jobs.
    _thread.join();
  }

 private:
  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(_mutex);
        _wake.wait(lock, [&] { return _stopping || !_jobs.empty(); });
        // An empty queue here means _stopping woke the wait; while jobs remain they are still run,
        // even after Stop.
        if (_jobs.empty()) return;
        job = std::move(_jobs.front());
        _jobs.pop_front();
      }
      // Runs outside the lock, so a job may itself call Post.
      job();
    }
  }

  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<std::function<void()>> _jobs;
  bool _stopping = false;
  // Declared last: members are initialised in order, and Run uses all the others as soon as the
  // thread starts.
  std::thread _thread;
};

}  // namespace Engine::Detail
