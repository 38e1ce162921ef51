/*
 * Reads a zip through libzip, with a separate route for stored, unencrypted entries. Read and
 * ExtractFile look the entry up and, when its data can be located, walk a mapping of the archive
 * and check the CRC here; otherwise ReadDecoded lets libzip decode and check. StoredDataStart
 * loads the header offsets on first use and keeps them in Archive, so calls on one reader share
 * state even though they are const. Data reaches the sink before its checksum is known, so a
 * caller must drop what it took when a read fails.
 */
#include "engine/zip/ZipReader.h"

#include "engine/files/OpenFile.h"
#include "engine/zip/MappedWalk.h"
#include "engine/zip/StoredData.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>

namespace Engine {
namespace {

// Always returns false, so that a bool caller can set the message and leave in one statement; a
// null error drops the message.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

std::string ArchiveError(zip_t* archive) { return zip_strerror(archive); }

std::string CodeError(int code) {
  zip_error_t reason;
  zip_error_init_with_code(&reason, code);
  // Copied into a string first, because the text may belong to reason and go with zip_error_fini.
  std::string text = zip_error_strerror(&reason);
  zip_error_fini(&reason);
  return text;
}

}  // namespace

struct ZipReader::Archive {
  zip_t* handle = nullptr;
  Files::OpenFile file;  // the same file, for plain reads of stored data
  // Set after the first attempt even when it found nothing, so an unreadable directory is not
  // parsed again for each entry.
  bool layoutRead = false;
  std::vector<std::uint64_t> localHeaders;
};

ZipReader::ZipReader(std::filesystem::path path, Archive* archive, std::uint64_t count)
    : _path(std::move(path)), _archive(archive), _count(count) {}

ZipReader::~ZipReader() {
  zip_discard(_archive->handle);
  delete _archive;
}

std::unique_ptr<ZipReader> ZipReader::Open(const std::filesystem::path& path, std::string* error) {
  int code = 0;
  zip_t* handle = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!handle) {
    Fail(error, fmt::format("cannot open zip {}: {}", path.string(), CodeError(code)));
    return nullptr;
  }
  zip_int64_t count = zip_get_num_entries(handle, 0);
  if (count < 0) {
    // The message is built before zip_discard, because its text belongs to the handle.
    Fail(error, fmt::format("cannot read zip {}: {}", path.string(), ArchiveError(handle)));
    zip_discard(handle);
    return nullptr;
  }
  auto* archive = new Archive;
  archive->handle = handle;
  // A failure here is not reported: without a descriptor StoredDataStart finds nothing, and
  // entries are read through libzip.
  archive->file = Files::OpenFile::Open(path, Files::OpenFile::Mode::Read);
  return std::unique_ptr<ZipReader>(new ZipReader(path, archive, static_cast<std::uint64_t>(count)));
}

std::optional<ZipEntry> ZipReader::Entry(std::uint64_t index, std::string* error) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(_archive->handle, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
    Fail(error, fmt::format("cannot read entry {} of {}: {}", index, _path.string(), ArchiveError(_archive->handle)));
    return std::nullopt;
  }
  ZipEntry entry;
  entry.Index = index;
  entry.Name = stat.name;
  // libzip marks in valid which fields it filled, so a size it does not know keeps ZipEntry's
  // default.
  if (stat.valid & ZIP_STAT_SIZE) entry.Size = stat.size;
  if (stat.valid & ZIP_STAT_COMP_SIZE) entry.CompressedSize = stat.comp_size;
  entry.IsDirectory = !entry.Name.empty() && entry.Name.back() == '/';
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  // The Unix mode is in the upper 16 bits: attributes 0xA1FF0000 give mode 0xA1FF, whose type bits
  // 0xA000 mean a symbolic link. For entries made on other systems those bits have no such
  // meaning, so they are not looked at.
  if (zip_file_get_external_attributes(_archive->handle, index, 0, &system, &attributes) == 0 &&
      system == ZIP_OPSYS_UNIX)
    entry.IsSymlink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
  return entry;
}

namespace {

// Stored, unencrypted data can be read raw and checked here, the checksum running beside the
// caller's writes; everything else goes through libzip's own decoding and check.
bool IsPlainStored(const zip_stat_t& stat) {
  constexpr zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                                  ZIP_STAT_ENCRYPTION_METHOD;
  return (stat.valid & needed) == needed && stat.comp_method == ZIP_CM_STORE &&
         stat.encryption_method == ZIP_EM_NONE && stat.size == stat.comp_size;
}

}  // namespace

// index must already have passed zip_stat_index, as it has in each caller, because localHeaders is
// indexed without a check of its own. Nullopt means only that the raw route is closed, not that
// the entry is bad.
std::optional<std::uint64_t> ZipReader::StoredDataStart(std::uint64_t index, std::uint64_t size) const {
  Archive& a = *_archive;
  const int fd = a.file.Descriptor();
  if (fd < 0) return std::nullopt;
  if (!a.layoutRead) {
    a.localHeaders = Detail::ReadLocalHeaderOffsets(fd);
    a.layoutRead = true;
  }
  // A list of another length cannot be matched to libzip's indexes, so none of it is used.
  if (a.localHeaders.size() != _count) return std::nullopt;
  auto start = Detail::DataStart(fd, a.localHeaders[index]);
  struct stat info;
  if (!start || ::fstat(fd, &info) != 0 || *start + size > static_cast<std::uint64_t>(info.st_size))
    return std::nullopt;
  return start;
}

std::optional<ZipReader::StoredLayout> ZipReader::StoredLayoutOf(std::uint64_t index) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(_archive->handle, index, 0, &stat) != 0 || !IsPlainStored(stat)) return std::nullopt;
  // The name is taken as raw bytes, without libzip's conversion to UTF-8, so that it can be
  // compared byte for byte with the one in the local header.
  const char* rawName = zip_get_name(_archive->handle, index, ZIP_FL_ENC_RAW);
  auto start = StoredDataStart(index, stat.size);
  if (!rawName || !start) return std::nullopt;
  return StoredLayout{_archive->localHeaders[index], *start, stat.size, stat.crc, rawName};
}

bool ZipReader::Read(std::uint64_t index, const std::function<bool(std::string_view)>& sink, std::string* error,
                     std::size_t blockSize) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(_archive->handle, index, 0, &stat) != 0)
    return Fail(error, fmt::format("cannot read entry {} of {}: {}", index, _path.string(), ArchiveError(_archive->handle)));
  if (blockSize == 0) blockSize = DefaultBlockSize;
  // When no start is found, control falls through to libzip, which then reports a fault in the
  // archive itself.
  if (IsPlainStored(stat))
    if (auto start = StoredDataStart(index, stat.size)) return ReadStored(index, *start, stat.size, stat.crc, sink, error, blockSize);

  return ReadDecoded(index, sink, error, blockSize);
}

bool ZipReader::ReadDecoded(std::uint64_t index, const std::function<bool(std::string_view)>& sink,
                            std::string* error, std::size_t blockSize) const {
  zip_file_t* file = zip_fopen_index(_archive->handle, index, 0);
  if (!file)
    return Fail(error, fmt::format("cannot open entry {} of {}: {}", index, _path.string(), ArchiveError(_archive->handle)));
  std::vector<char> buffer(blockSize);
  std::string failure;
  for (;;) {
    zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) {
      failure = fmt::format("cannot read entry {} of {}: {}", index, _path.string(), zip_file_strerror(file));
      break;
    }
    // Only a read that returns 0 has passed libzip's checksum test.
    if (n == 0) break;
    if (!sink(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
      failure = fmt::format("entry {} of {} not taken", index, _path.string());
      break;
    }
  }
  // Closed on the failing paths too. The read error was put into words before this, because its
  // text belongs to file, and it wins over an error from the close.
  int closed = zip_fclose(file);
  if (!failure.empty()) return Fail(error, std::move(failure));
  if (closed != 0) return Fail(error, fmt::format("cannot read entry {} of {}: {}", index, _path.string(), CodeError(closed)));
  return true;
}

bool ZipReader::ReadStored(std::uint64_t index, std::uint64_t start, std::uint64_t size, std::uint32_t expectedCrc,
                           const std::function<bool(std::string_view)>& sink, std::string* error,
                           std::size_t blockSize) const {
  auto step = [&](std::uint64_t, std::string_view block) { return sink(block); };
  // NotMapped is returned before the first block is handed on, so the fallback never gives sink
  // the same data twice.
  const StoredWalk walk = WalkStored(index, start, size, expectedCrc, step, error, blockSize);
  // A file system that cannot map still reads through libzip.
  if (walk == StoredWalk::NotMapped) return ReadDecoded(index, sink, error, blockSize);
  return walk == StoredWalk::Done;
}

ZipReader::StoredWalk ZipReader::WalkStored(std::uint64_t index, std::uint64_t start, std::uint64_t size,
                                            std::uint32_t expectedCrc,
                                            const std::function<bool(std::uint64_t, std::string_view)>& step,
                                            std::string* error, std::size_t blockSize) const {
  // The range was checked against the file's size.
  std::uint32_t crc = 0;
  switch (Detail::WalkMapped(_archive->file.Descriptor(), start, size, blockSize, step, crc)) {
    case Detail::MappedWalk::NotMapped:
      return StoredWalk::NotMapped;
    case Detail::MappedWalk::StepFailed:
      Fail(error, fmt::format("entry {} of {} not taken", index, _path.string()));
      return StoredWalk::Failed;
    case Detail::MappedWalk::Done:
      break;
  }
  // By now step has taken all the data, so a mismatch can only be reported, not held back.
  if (crc != expectedCrc) {
    Fail(error, fmt::format("cannot read entry {} of {}: {}", index, _path.string(), CodeError(ZIP_ER_CRC)));
    return StoredWalk::Failed;
  }
  return StoredWalk::Done;
}

bool ZipReader::ReadAll(std::uint64_t index, std::string& bytes, std::string* error) const {
  // Gathered in a local string so that bytes stays as it was when the read fails.
  std::string out;
  auto append = [&](std::string_view block) {
    out.append(block);
    return true;
  };
  if (!Read(index, append, error)) return false;
  bytes = std::move(out);
  return true;
}

bool ZipReader::ExtractTo(std::uint64_t index, const std::filesystem::path& destination, std::string* error,
                          bool sync, std::size_t blockSize) const {
  return ExtractFile(index, destination, error, sync, blockSize) == ZipFault::None;
}

ZipFault ZipReader::ExtractFile(std::uint64_t index, const std::filesystem::path& destination, std::string* error,
                                bool sync, std::size_t blockSize) const {
  Files::OpenFile out = Files::OpenFile::Open(destination, Files::OpenFile::Mode::Replace, error);
  if (!out.IsOpen()) return ZipFault::Write;
  if (blockSize == 0) blockSize = DefaultBlockSize;
  // Tells the two sides apart: a refused block looks the same to the walk whatever the cause, but
  // text here means the output failed, so the fault is Write and this message replaces the general
  // one.
  std::string writeError;
  bool copied = false;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(_archive->handle, index, 0, &stat) == 0 && IsPlainStored(stat))
    if (auto start = StoredDataStart(index, stat.size)) {
      // The kernel copies stored data from the archive (several times quicker than writes from
      // our side here); the checksum is summed over the mapping of the same bytes beside it.
      auto copy = [&](std::uint64_t offset, std::string_view block) {
        // Two offsets are needed: with the data at 66, the block at offset 1048576 is read from
        // 1048642 in the archive and written at 1048576.
        return out.CopyRange(_archive->file, *start + offset, offset, block.size(), &writeError);
      };
      const StoredWalk walk = WalkStored(index, *start, stat.size, stat.crc, copy, error, blockSize);
      if (walk == StoredWalk::Failed) {
        if (writeError.empty()) return ZipFault::Archive;
        Fail(error, std::move(writeError));
        return ZipFault::Write;
      }
      // NotMapped leaves copied false with nothing written, so Read below starts from the
      // beginning.
      copied = walk == StoredWalk::Done;
    }
  auto write = [&](std::string_view block) { return out.Write(block, &writeError); };
  if (!copied && !Read(index, write, error, blockSize)) {
    if (writeError.empty()) return ZipFault::Archive;
    Fail(error, std::move(writeError));
    return ZipFault::Write;
  }
  // Synced while still open, so that a caller who renames afterwards renames a file already
  // flushed. A failure leaves destination for the caller to remove, as WriteFile does with its
  // temporary.
  if (sync && !out.Sync(error)) return ZipFault::Write;
  if (!out.Close(error)) return ZipFault::Write;
  return ZipFault::None;
}

}  // namespace Engine
