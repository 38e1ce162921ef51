#include "engine/zip/ChecksumPipeline.h"

#include <zlib.h>

namespace Engine::Detail {
namespace {
std::uint32_t Sum(std::uint32_t crc, std::string_view block) {
  // zlib's length type is 32-bit; blocks are far smaller.
  return static_cast<std::uint32_t>(
      crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(block.size())));
}
}  // namespace

ChecksumPipeline::ChecksumPipeline(bool threaded) {
  if (!threaded) return;
  for (int lane = 0; lane < Lanes; ++lane) _threads.emplace_back([this, lane] { Run(lane); });
}

ChecksumPipeline::~ChecksumPipeline() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _changed.notify_all();
  for (auto& t : _threads) t.join();
}

void ChecksumPipeline::Add(std::string_view block) {
  std::lock_guard lock(_mutex);
  ++_added;
  if (_threads.empty()) {
    _crc = Sum(_crc, block);
    ++_folded;
    return;
  }
  Block b;
  std::size_t half = block.size() / 2;
  b.parts = {block.substr(0, half), block.substr(half)};
  _blocks.push_back(b);
  _changed.notify_all();
}

void ChecksumPipeline::Wait(std::size_t count) {
  std::unique_lock lock(_mutex);
  _changed.wait(lock, [&] { return _folded >= count; });
}

std::uint32_t ChecksumPipeline::Finish() {
  std::unique_lock lock(_mutex);
  _changed.wait(lock, [&] { return _folded >= _added; });
  return _crc;
}

void ChecksumPipeline::Run(int lane) {
  std::unique_lock lock(_mutex);
  for (;;) {
    // Stopping still finishes what was added: the caller frees the blocks after these threads.
    _changed.wait(lock, [&] { return _stopping || _next[lane] < _added; });
    if (_next[lane] >= _added) return;
    // Block numbers count from the first block added; the deque starts at the first not folded.
    std::size_t number = _next[lane]++;
    std::string_view part = _blocks[number - _folded].parts[lane];
    lock.unlock();
    std::uint32_t sum = Sum(0, part);
    lock.lock();
    Block& block = _blocks[number - _folded];
    block.sums[lane] = sum;
    block.done[lane] = true;
    bool folded = false;
    while (!_blocks.empty() && _blocks.front().done[0] && _blocks.front().done[1]) {
      const Block& b = _blocks.front();
      for (int l = 0; l < Lanes; ++l)
        _crc = static_cast<std::uint32_t>(crc32_combine(_crc, b.sums[l], static_cast<z_off_t>(b.parts[l].size())));
      _blocks.pop_front();
      ++_folded;
      folded = true;
    }
    if (folded) _changed.notify_all();
  }
}

}  // namespace Engine::Detail
