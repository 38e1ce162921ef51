#pragma once
// The zip checksum of mapped bytes, computed on a helper thread that runs ahead of the caller
// handing the same bytes on (writing them out). The checksum is several times faster than a
// write, so it leads: it takes the page faults of the mapping, and the caller's writes find
// the pages mapped and never wait for it. It keeps at most `lead` bytes ahead of the caller,
// so the mapped part of a large entry stays bounded.
#include <atomic>
#include <cstdint>
#include <string_view>
#include <thread>

namespace Engine::Detail {

class ChecksumAhead {
 public:
  ChecksumAhead(std::string_view data, std::uint64_t block, std::uint64_t lead);
  // Stops the helper (at its next block) when Finish was not called.
  ~ChecksumAhead();
  ChecksumAhead(const ChecksumAhead&) = delete;
  ChecksumAhead& operator=(const ChecksumAhead&) = delete;

  // The caller is done with the first `bytes` bytes.
  void Taken(std::uint64_t bytes);
  // Bytes summed so far, from the start.
  std::uint64_t Summed() const { return _summed.load(std::memory_order_acquire); }
  // Waits for the checksum of all the data.
  std::uint32_t Finish();

 private:
  void Run();

  std::string_view _data;
  std::uint64_t _block, _lead;
  std::atomic<std::uint64_t> _taken{0};
  std::atomic<std::uint64_t> _summed{0};
  std::atomic<bool> _stopping{false};
  std::uint32_t _crc = 0;
  std::thread _thread;
};

}  // namespace Engine::Detail
