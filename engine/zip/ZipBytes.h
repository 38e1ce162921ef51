#pragma once
// Reading zip headers straight from the archive file: little-endian fields, whole reads at an
// offset. Shared by the stored-data lookup and the early extraction, which both walk headers
// beside libzip.
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Engine::Detail {

inline constexpr std::uint32_t LocalHeaderSignature = 0x04034b50;
inline constexpr std::size_t LocalHeaderSize = 30;

// The unsigned little-endian field of `bytes` bytes at p.
inline std::uint64_t Le(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

inline const unsigned char* U(const std::string& s, std::size_t at) {
  return reinterpret_cast<const unsigned char*>(s.data()) + at;
}

// Exactly `size` bytes at `offset` into out; false at the end of the file or on an error.
inline bool ReadAt(int fd, std::uint64_t offset, std::size_t size, std::string& out) {
  out.resize(size);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace Engine::Detail
