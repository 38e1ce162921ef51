/*
 * Finds where entries lie in a zip by parsing its headers with plain reads. ReadLocalHeaderOffsets
 * works backwards from the end record to the central directory and then walks it forwards;
 * DataStart turns one of the resulting offsets into the place of the entry's data. Neither keeps
 * state between calls.
 */
#include "engine/zip/StoredData.h"

#include "engine/zip/ZipBytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace Engine::Detail {
namespace {

constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::uint32_t End64LocatorSignature = 0x07064b50;
constexpr std::uint32_t End64Signature = 0x06064b50;
constexpr std::uint32_t CentralSignature = 0x02014b50;

}  // namespace

std::vector<std::uint64_t> ReadLocalHeaderOffsets(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || info.st_size < 22) return {};
  const std::uint64_t fileSize = static_cast<std::uint64_t>(info.st_size);
  // The end record is the last 22 bytes plus a comment of at most 65535.
  const std::uint64_t tailSize = std::min<std::uint64_t>(fileSize, 22 + 65535);
  std::string tail;
  if (!ReadAt(fd, fileSize - tailSize, tailSize, tail)) return {};
  std::size_t end = std::string::npos;
  // The real record's comment runs exactly to the end of the file (a comment may hold the
  // signature too).
  for (std::size_t at = tail.size() - 22 + 1; at-- > 0;)
    if (Le(U(tail, at), 4) == EndSignature && at + 22 + Le(U(tail, at + 20), 2) == tail.size()) {
      end = at;
      break;
    }
  if (end == std::string::npos) return {};
  std::uint64_t count = Le(U(tail, end + 10), 2);
  std::uint64_t directorySize = Le(U(tail, end + 12), 4);
  std::uint64_t directoryOffset = Le(U(tail, end + 16), 4);
  if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
    // The 20-byte zip64 locator sits right before the end record and holds, at byte 8, the offset
    // of the zip64 end record.
    if (end < 20 || Le(U(tail, end - 20), 4) != End64LocatorSignature) return {};
    std::string end64;
    if (!ReadAt(fd, Le(U(tail, end - 20 + 8), 8), 56, end64) || Le(U(end64, 0), 4) != End64Signature) return {};
    count = Le(U(end64, 32), 8);
    directorySize = Le(U(end64, 40), 8);
    directoryOffset = Le(U(end64, 48), 8);
  }
  // A central record takes at least 46 bytes, so a 460-byte directory can hold 10 entries at most;
  // a larger count is refused before reserve allocates for it.
  if (directoryOffset + directorySize > fileSize || count > directorySize / 46) return {};
  std::string directory;
  if (!ReadAt(fd, directoryOffset, directorySize, directory)) return {};

  std::vector<std::uint64_t> offsets;
  offsets.reserve(count);
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (at + 46 > directory.size() || Le(U(directory, at), 4) != CentralSignature) return {};
    std::size_t nameLength = Le(U(directory, at + 28), 2), extraLength = Le(U(directory, at + 30), 2),
                commentLength = Le(U(directory, at + 32), 2);
    std::size_t next = at + 46 + nameLength + extraLength + commentLength;
    // One bad record gives up the whole list, since a gap would shift the later offsets away from
    // their entry indexes.
    if (next > directory.size()) return {};
    std::uint64_t offset = Le(U(directory, at + 42), 4);
    if (offset == 0xFFFFFFFF) {
      // The zip64 extra field holds the sizes first when they overflow too.
      int skip = (Le(U(directory, at + 24), 4) == 0xFFFFFFFF ? 8 : 0) + (Le(U(directory, at + 20), 4) == 0xFFFFFFFF ? 8 : 0);
      bool found = false;
      for (std::size_t e = at + 46 + nameLength; e + 4 <= at + 46 + nameLength + extraLength;) {
        std::size_t id = Le(U(directory, e), 2), size = Le(U(directory, e + 2), 2);
        // With both sizes overflowed skip is 16, so the offset is read from bytes 20 to 27 of the
        // field: 4 bytes of id and length and 16 of sizes come before it.
        if (id == 0x0001 && e + 4 + skip + 8 <= e + 4 + size && e + 4 + size <= directory.size()) {
          offset = Le(U(directory, e + 4 + skip), 8);
          found = true;
          break;
        }
        e += 4 + size;
      }
      if (!found) return {};
    }
    offsets.push_back(offset);
    at = next;
  }
  return offsets;
}

std::optional<std::uint64_t> DataStart(int fd, std::uint64_t localHeader) {
  std::string header;
  if (!ReadAt(fd, localHeader, LocalHeaderSize, header) || Le(U(header, 0), 4) != LocalHeaderSignature) return std::nullopt;
  // The lengths come from the local header because its extra field can differ from the central
  // one. A header at 1000 with an 8-byte name and 28 extra bytes puts the data at 1066.
  return localHeader + LocalHeaderSize + Le(U(header, 26), 2) + Le(U(header, 28), 2);
}

}  // namespace Engine::Detail
