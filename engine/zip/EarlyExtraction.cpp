/*
 * Stages the entries of a stored zip while the archive is still growing: it walks the local
 * headers from the front and copies each entry's data to a staging file as it arrives. Advance
 * drives StageNext in a loop, and _next and _part carry the place reached from one call to the
 * next. _advancing guards that progress, while _records guards only the map of finished entries,
 * so Staged and StagedCount need not wait for a long copy. Where both are taken, _advancing comes
 * first.
 */
#include "engine/zip/EarlyExtraction.h"

#include "engine/files/FileSystem.h"
#include "engine/files/OpenFile.h"
#include "engine/kernel/Log.h"
#include "engine/zip/MappedWalk.h"
#include "engine/zip/ZipBytes.h"

#include <unistd.h>
#include <zlib.h>

#include <system_error>

namespace Engine {
namespace fs = std::filesystem;

namespace {

using Detail::Le;
using Detail::ReadAt;
using Detail::U;
using Detail::LocalHeaderSize;
// A stop request is looked at before each block, so at most 1 MiB more is copied after Stop.
constexpr std::size_t kCopyBlock = 1u << 20;

// The sizes a zip64 extra field gives in a local header (both are there when either overflows).
bool Zip64Sizes(const std::string& extra, std::uint64_t& size, std::uint64_t& compressed) {
  // A field is a 2-byte id, a 2-byte length and that many bytes, so a field of length 5 at 0 puts
  // the next one at 9.
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::size_t id = Le(U(extra, at), 2), length = Le(U(extra, at + 2), 2);
    if (at + 4 + length > extra.size()) return false;
    if (id == 0x0001) {
      if (length < 16) return false;
      size = Le(U(extra, at + 4), 8);
      compressed = Le(U(extra, at + 12), 8);
      return true;
    }
    at += 4 + length;
  }
  return false;
}

}  // namespace

EarlyExtraction::EarlyExtraction(fs::path archive, fs::path staging)
    : _archive(std::move(archive)), _staging(std::move(staging)) {
  std::error_code ec;
  fs::remove_all(_staging, ec);
  std::string error;
  if (!Files::CreateDirectories(_staging, &error)) {
    Log::Warning("Unpacking {} only once it is whole: {}", _archive.string(), error);
    // Ending here makes Advance do nothing and leaves the map empty, so Staged has no file to
    // offer and the entries are extracted from the archive.
    _ended = true;
  }
}

void EarlyExtraction::Advance(std::uint64_t accepted) {
  std::lock_guard lock(_advancing);
  if (_ended || _stopped.load(std::memory_order_acquire)) return;
  Files::OpenFile file = Files::OpenFile::Open(_archive, Files::OpenFile::Mode::Read);
  if (!file.IsOpen()) return;
  bool more = true;
  while (more && !_ended && !_stopped.load(std::memory_order_acquire) && StageNext(file, accepted, more)) {
  }
}

bool EarlyExtraction::StageNext(const Files::OpenFile& file, std::uint64_t accepted, bool& more) {
  more = false;
  const int fd = file.Descriptor();
  std::string header;
  // A header cut off by accepted is only waited for: _next stays, and the next Advance reads it
  // again from its start.
  if (_next + LocalHeaderSize > accepted) return false;
  if (!ReadAt(fd, _next, LocalHeaderSize, header) || Le(U(header, 0), 4) != Detail::LocalHeaderSignature) {
    _ended = true;  // the central directory (or something unreadable): the rest waits for the end
    return false;
  }
  const std::uint64_t flags = Le(U(header, 6), 2), method = Le(U(header, 8), 2);
  const std::uint32_t crc = static_cast<std::uint32_t>(Le(U(header, 14), 4));
  std::uint64_t compressed = Le(U(header, 18), 4), size = Le(U(header, 22), 4);
  const std::size_t nameLength = Le(U(header, 26), 2), extraLength = Le(U(header, 28), 2);
  const std::uint64_t dataStart = _next + LocalHeaderSize + nameLength + extraLength;
  if (dataStart > accepted) return false;
  std::string name, extra;
  if (!ReadAt(fd, _next + LocalHeaderSize, nameLength, name) ||
      !ReadAt(fd, _next + LocalHeaderSize + nameLength, extraLength, extra)) {
    _ended = true;
    return false;
  }
  if ((compressed == 0xFFFFFFFF || size == 0xFFFFFFFF) && !Zip64Sizes(extra, size, compressed)) {
    _ended = true;
    return false;
  }
  // Encrypted, sized after its data, or compressed: the extraction at the end does the rest.
  if ((flags & 0x1) || (flags & 0x8) || method != 0 || compressed != size) {
    _ended = true;
    return false;
  }
  const bool folder = !name.empty() && name.back() == '/';
  if (folder || size == 0) {
    // Such an entry gets no file and no record; its data, if it has some, only has to be in before
    // it is stepped over.
    if (dataStart + size > accepted) return false;
  } else {
    // Copied as its data comes, so the entry is staged soon after its last byte.
    if (!_part.file.IsOpen() || _part.header != _next) {
      std::string error;
      _part = Part{_next, Files::OpenFile::Open(_staging / std::to_string(_next), Files::OpenFile::Mode::Replace, &error)};
      if (!_part.file.IsOpen()) {
        _ended = true;
        return false;
      }
    }
    const std::uint64_t available = std::min(size, accepted - dataStart);
    if (available > _part.copied) {
      std::string error;
      auto copy = [&](std::uint64_t offset, std::string_view block) {
        return !_stopped.load(std::memory_order_acquire) &&
               _part.file.CopyRange(file, dataStart + _part.copied + offset, _part.copied + offset, block.size(),
                                    &error);
      };
      std::uint32_t summed = 0;
      // With 100 bytes copied earlier and 250 available now, the walk covers 150 bytes from
      // dataStart + 100, and summed is the checksum of those 150 alone. crc32_combine64 then joins
      // it to the earlier one without reading the first 100 again.
      const std::uint64_t length = available - _part.copied;
      if (Detail::WalkMapped(fd, dataStart + _part.copied, length, kCopyBlock, copy, summed) !=
          Detail::MappedWalk::Done) {
        _part = {};
        _ended = true;
        return false;
      }
      _part.crc = static_cast<std::uint32_t>(crc32_combine64(_part.crc, summed, static_cast<z_off64_t>(length)));
      _part.copied = available;
    }
    if (_part.copied < size) return false;
    const fs::path staged = _staging / std::to_string(_next);
    std::string error;
    // Closed before the entry is recorded, because a write error may surface only at the close.
    const bool closed = _part.file.Close(&error);
    const std::uint32_t summed = _part.crc;
    _part = {};
    if (!closed) {
      Files::RemoveQuietly(staged);
      _ended = true;
      return false;
    }
    if (summed != crc) {
      // A damaged entry is left to the extraction at the end, which reports it.
      Files::RemoveQuietly(staged);
    } else {
      std::lock_guard lock(_records);
      _staged[_next] = Record{std::move(name), dataStart, size, crc};
    }
  }
  // A damaged entry is stepped over as well, since its size still tells where the next header is.
  // A header at 0 with a 5-byte name, no extra field and 100 bytes of data gives dataStart 35 and
  // _next 135.
  _next = dataStart + size;
  more = true;
  return true;
}

void EarlyExtraction::Stop() { _stopped.store(true, std::memory_order_release); }

std::optional<fs::path> EarlyExtraction::Staged(const ZipReader& reader, const ZipEntry& entry) {
  std::lock_guard lock(_records);
  if (_staged.empty()) return std::nullopt;
  auto layout = reader.StoredLayoutOf(entry.Index);
  if (!layout) return std::nullopt;
  auto found = _staged.find(layout->LocalHeader);
  if (found == _staged.end()) return std::nullopt;
  const Record& r = found->second;
  const bool agrees = r.rawName == layout->RawName && r.dataStart == layout->DataStart && r.size == layout->Size &&
                      r.crc == layout->Crc && entry.Size == r.size;
  fs::path staged = _staging / std::to_string(found->first);
  // Forgotten whether or not it agrees, so the same file is never handed out twice.
  _staged.erase(found);
  if (!agrees) {
    Log::Warning("{}: the directory disagrees with the local header of {}; extracted again", _archive.string(),
                 entry.Name);
    Files::RemoveQuietly(staged);
    return std::nullopt;
  }
  return staged;
}

void EarlyExtraction::Discard() {
  // Stopping before taking the lock lets a running Advance give up at its next block; otherwise
  // this would wait for all the data it was given.
  Stop();
  std::lock_guard lock(_advancing);
  _part = {};
  {
    std::lock_guard records(_records);
    _staged.clear();
  }
  std::error_code ec;
  fs::remove_all(_staging, ec);
}

std::size_t EarlyExtraction::StagedCount() const {
  std::lock_guard lock(_records);
  return _staged.size();
}

}  // namespace Engine
