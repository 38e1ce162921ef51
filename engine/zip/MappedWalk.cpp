/*
 * Maps a range of a file and hands it block by block to a callback while its CRC is computed.
 * Small ranges are summed on the calling thread; larger ones leave the sum to ChecksumAhead and
 * release pages once both are past them. The crc result counts only when Done is returned.
 */
#include "engine/zip/MappedWalk.h"

#include "engine/zip/ChecksumAhead.h"
#include "engine/zip/Crc32.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace Engine::Detail {

MappedWalk WalkMapped(int fd, std::uint64_t start, std::uint64_t size, std::size_t blockSize,
                      const std::function<bool(std::uint64_t, std::string_view)>& step, std::uint32_t& crc) {
  crc = 0;
  // mmap refuses a length of 0, and the checksum of no data is 0.
  if (size == 0) return MappedWalk::Done;
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  // mmap needs a page-aligned offset: with 4096-byte pages, start 10000 maps from 8192, and whole
  // skips the first 1808 bytes.
  const std::uint64_t mapStart = start / page * page;
  const std::size_t mapSize = static_cast<std::size_t>(size + (start - mapStart));
  void* mapped = ::mmap(nullptr, mapSize, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(mapStart));
  if (mapped == MAP_FAILED) return MappedWalk::NotMapped;
  const std::string_view whole(static_cast<const char*>(mapped) + (start - mapStart), static_cast<std::size_t>(size));

  bool taken = true;
  if (size <= 4 * blockSize) {
    // Small: summed here, block by block, while the block is in the cache.
    for (std::uint64_t done = 0; done < size && taken;) {
      std::string_view block = whole.substr(done, blockSize);
      crc = Crc32(crc, block);
      taken = step(done, block);
      done += block.size();
    }
  } else {
    constexpr std::uint64_t kReleaseEvery = 32u << 20;
    ChecksumAhead checksum(whole, blockSize, kReleaseEvery);
    std::uint64_t released = 0;  // bytes of the mapping let go, from its start
    for (std::uint64_t done = 0; done < size;) {
      std::string_view block = whole.substr(done, blockSize);
      if (!step(done, block)) {
        taken = false;
        break;
      }
      done += block.size();
      checksum.Taken(done);
      // Only pages that both the callback and the checksum have passed may go, rounded down so
      // that a page still partly needed stays.
      const std::uint64_t consumed = (start - mapStart + std::min(done, checksum.Summed())) / page * page;
      if (consumed - released >= kReleaseEvery) {
        ::madvise(static_cast<char*>(mapped) + released, static_cast<std::size_t>(consumed - released), MADV_DONTNEED);
        released = consumed;
      }
    }
    if (taken) crc = checksum.Finish();
  }
  ::munmap(mapped, mapSize);
  return taken ? MappedWalk::Done : MappedWalk::StepFailed;
}

}  // namespace Engine::Detail
