/*
 * A helper thread sums the data block by block while the caller reports progress through Taken.
 * _crc is a plain member, so it is read only after the join in Finish.
 */
#include "engine/zip/ChecksumAhead.h"

#include "engine/zip/Crc32.h"

#include <algorithm>

namespace Engine::Detail {

// The lead is at least one block, or the first block would wait for a Taken.
ChecksumAhead::ChecksumAhead(std::string_view data, std::uint64_t block, std::uint64_t lead)
    : _data(data), _block(std::max<std::uint64_t>(1, block)), _lead(std::max(lead, _block)) {
  _thread = std::thread([this] { Run(); });
}

ChecksumAhead::~ChecksumAhead() {
  if (!_thread.joinable()) return;
  // Stored before Taken, so a helper that acquires the new count also sees the stop.
  _stopping.store(true, std::memory_order_release);
  Taken(_data.size());  // wakes a helper waiting for the caller
  _thread.join();
}

void ChecksumAhead::Taken(std::uint64_t bytes) {
  _taken.store(bytes, std::memory_order_release);
  _taken.notify_one();
}

std::uint32_t ChecksumAhead::Finish() {
  Taken(_data.size());
  _thread.join();
  return _crc;
}

void ChecksumAhead::Run() {
  std::uint32_t crc = 0;
  for (std::uint64_t done = 0; done < _data.size();) {
    // With block 4 and lead 8, the block ending at 12 waits until the caller has taken 4.
    const std::uint64_t end = std::min<std::uint64_t>(done + _block, _data.size());
    // Waits while this block would put it more than the lead ahead of the caller.
    for (std::uint64_t taken = _taken.load(std::memory_order_acquire); end > taken + _lead;
         taken = _taken.load(std::memory_order_acquire))
      _taken.wait(taken, std::memory_order_acquire);
    if (_stopping.load(std::memory_order_acquire)) return;
    crc = Crc32(crc, _data.substr(done, end - done));
    done = end;
    _summed.store(done, std::memory_order_release);
  }
  _crc = crc;
}

}  // namespace Engine::Detail
