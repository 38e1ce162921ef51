#pragma once
// The zip checksum of a stream of blocks, computed on a helper thread while the caller goes on
// with each block (writing it out), so a large stored entry extracts at about the speed of a
// plain copy. Blocks must stay valid until Finish (or destruction) returns.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

namespace Engine::Detail {

class ChecksumPipeline {
 public:
  // threaded false: each block is summed inside Add (for small entries).
  explicit ChecksumPipeline(bool threaded);
  ~ChecksumPipeline();
  ChecksumPipeline(const ChecksumPipeline&) = delete;
  ChecksumPipeline& operator=(const ChecksumPipeline&) = delete;

  void Add(std::string_view block);
  // The checksum of every block added.
  std::uint32_t Finish();
  // Waits until every block added so far is summed (its bytes may then be let go).
  void Drain() { Finish(); }

 private:
  void Run();

  std::mutex _mutex;
  std::condition_variable _changed;
  std::deque<std::string_view> _queue;
  std::size_t _added = 0, _summed = 0;
  std::uint32_t _crc = 0;
  bool _stopping = false;
  std::thread _thread;
};

}  // namespace Engine::Detail
