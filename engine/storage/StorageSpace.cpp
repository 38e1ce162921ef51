/*
 * Asks statvfs for the free space of a folder's file system and returns either a byte count or the
 * system's error text.
 */
#include "engine/storage/StorageSpace.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace Engine {

StorageSpace QueryStorageSpace(const std::filesystem::path& folder) {
  StorageSpace space;
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) {
    space.Error = std::string(std::strerror(errno)) + ": " + folder.string();
    return space;
  }
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  // Blocks are counted in fragments; a zero fragment size falls back to the block size.
  unsigned long long blockSize = info.f_frsize ? info.f_frsize : info.f_bsize;
  unsigned long long blocks = info.f_bavail;
  // Dividing first detects overflow before multiplying; too large a product is capped at the int64
  // maximum.
  space.AvailableBytes = blockSize != 0 && blocks > kMax / blockSize ? std::numeric_limits<std::int64_t>::max()
                                                                   : static_cast<std::int64_t>(blockSize * blocks);
  return space;
}

}  // namespace Engine
