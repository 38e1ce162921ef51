/*
 * Worker threads share one queue under one mutex: submitted items join at the back, and a worker
 * takes the front one and runs it with the lock released. Stopping empties the queue, so a worker
 * finishes at most the item it already holds. A counted item that got into the queue is ended
 * once, by its worker or by Shutdown.
 */
#include "engine/kernel/Jobs.h"

#include "engine/kernel/PendingWork.h"

namespace Engine {

WorkerPool::WorkerPool(int threads) {
  for (int i = 0; i < threads; ++i) _threads.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() { Shutdown(); }

void WorkerPool::Submit(std::function<void()> work, std::function<void()> onDropped) {
  Push({std::move(work), std::move(onDropped), true});
}

void WorkerPool::SubmitAhead(std::function<void()> work) { Push({std::move(work), nullptr, false}); }

void WorkerPool::Push(Item item) {
  {
    std::lock_guard lock(_mutex);
    if (!_stopping) {
      // Counted until the job has handed its result to the main thread.
      if (item.counted) PendingWork::Begin();
      _queue.push_back(std::move(item));
      _wake.notify_one();
      return;
    }
  }
  // Reached only when stopping: the item was not counted, so no End is owed, and its callback runs
  // on the submitting thread with the mutex released.
  if (item.onDropped) item.onDropped();
}

void WorkerPool::Shutdown() {
  std::deque<Item> dropped;
  {
    std::lock_guard lock(_mutex);
    if (_stopping && _threads.empty()) return;
    _stopping = true;
    dropped.swap(_queue);
    _wake.notify_all();
  }
  // Joined without the mutex, which a worker must take again to see _stopping.
  for (auto& t : _threads) t.join();
  _threads.clear();
  for (auto& item : dropped) {
    if (item.onDropped) item.onDropped();
    if (item.counted) PendingWork::End();
  }
}

void WorkerPool::Run() {
  for (;;) {
    Item item;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
      if (_stopping) return;
      item = std::move(_queue.front());
      _queue.pop_front();
    }
    item.work();
    if (item.counted) PendingWork::End();
  }
}

}  // namespace Engine
