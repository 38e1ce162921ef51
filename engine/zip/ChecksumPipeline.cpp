/*
 * Blocks are summed in the order added, by one helper thread or inside Add, with the queue, counts
 * and checksum guarded by _mutex. One condition variable signals both new work and progress.
 */
#include "engine/zip/ChecksumPipeline.h"

#include "engine/zip/Crc32.h"

namespace Engine::Detail {

ChecksumPipeline::ChecksumPipeline(bool threaded) {
  if (threaded) _thread = std::thread([this] { Run(); });
}

ChecksumPipeline::~ChecksumPipeline() {
  if (!_thread.joinable()) return;
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _changed.notify_all();
  _thread.join();
}

void ChecksumPipeline::Add(std::string_view block) {
  std::lock_guard lock(_mutex);
  ++_added;
  if (!_thread.joinable()) {
    _crc = Crc32(_crc, block);
    ++_summed;
    return;
  }
  _queue.push_back(block);
  _changed.notify_all();
}

std::uint32_t ChecksumPipeline::Finish() {
  std::unique_lock lock(_mutex);
  // Unthreaded, the counts already match and this returns at once. Later blocks continue the same
  // checksum.
  _changed.wait(lock, [&] { return _summed >= _added; });
  return _crc;
}

void ChecksumPipeline::Run() {
  std::unique_lock lock(_mutex);
  for (;;) {
    _changed.wait(lock, [&] { return _stopping || !_queue.empty(); });
    // Stopping still finishes what was queued: the caller frees the blocks after this thread.
    if (_queue.empty()) return;
    std::string_view block = _queue.front();
    _queue.pop_front();
    // When threaded, only the helper writes _crc, so this copy stays current while the lock is
    // released for Add.
    std::uint32_t crc = _crc;
    lock.unlock();
    crc = Crc32(crc, block);
    lock.lock();
    _crc = crc;
    ++_summed;
    _changed.notify_all();
  }
}

}  // namespace Engine::Detail
