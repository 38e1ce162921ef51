#pragma once
// The zip checksum of a stream of blocks, computed on two helper threads (each block's halves
// summed apart and joined in order) while the caller goes on with each block (writing it out),
// so a large stored entry extracts at about the speed of a plain copy. A block must stay
// untouched until Wait says the checksum has passed it.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace Engine::Detail {

class ChecksumPipeline {
 public:
  // threaded false: each block is summed inside Add (for small entries).
  explicit ChecksumPipeline(bool threaded);
  ~ChecksumPipeline();
  ChecksumPipeline(const ChecksumPipeline&) = delete;
  ChecksumPipeline& operator=(const ChecksumPipeline&) = delete;

  void Add(std::string_view block);
  // Blocks until the first count blocks added have been summed.
  void Wait(std::size_t count);
  // The checksum of every block added.
  std::uint32_t Finish();

 private:
  static constexpr int Lanes = 2;
  struct Block {
    std::array<std::string_view, Lanes> parts;
    std::array<std::uint32_t, Lanes> sums{};
    std::array<bool, Lanes> done{};
  };
  void Run(int lane);

  std::mutex _mutex;
  std::condition_variable _changed;
  std::deque<Block> _blocks;  // added and not yet folded into _crc
  std::array<std::size_t, Lanes> _next{};  // per lane: the number of the first block it has not taken
  std::size_t _added = 0, _folded = 0;
  std::uint32_t _crc = 0;
  bool _stopping = false;
  std::vector<std::thread> _threads;
};

}  // namespace Engine::Detail
