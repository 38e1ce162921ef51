/*
 * Wraps a POSIX file descriptor in a move-only owner and runs reads, writes, copies and flushes on
 * it. Open turns a mode into open flags and hands back an object that holds either a descriptor or
 * -1, and -1 is what the destructor, Close and Size test for. Write and both copy paths loop,
 * because the system may transfer less than asked or be interrupted. CopyRange lets the kernel
 * copy and passes whatever is left to CopyByReading when the kernel cannot. Failures end in Fail,
 * which builds the message.
 */
#include "engine/files/OpenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace Engine::Files {
namespace {

// Returns false in every case, so that callers can fail in one return statement; error may be
// null.
bool Fail(std::string* error, std::string_view step, const std::filesystem::path& path, std::string_view why) {
  if (error) *error = fmt::format("cannot {} {}: {}", step, path.string(), why);
  return false;
}

// errno is read before Fail formats anything, since formatting could change it. Call this directly
// after the failed system call.
bool FailErrno(std::string* error, std::string_view step, const std::filesystem::path& path) {
  return Fail(error, step, path, std::strerror(errno));
}

constexpr std::string_view kSourceEnded = "it ends before the range";

}  // namespace

OpenFile::~OpenFile() {
  // The result of close is dropped here; call Close first when a late write error matters.
  if (_fd >= 0) ::close(_fd);
}

// The source is left with -1, so only one object closes the descriptor.
OpenFile::OpenFile(OpenFile&& other) noexcept
    : _path(std::move(other._path)), _fd(std::exchange(other._fd, -1)) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  // Without this test a self-move would close the descriptor it is about to keep.
  if (this != &other) {
    if (_fd >= 0) ::close(_fd);
    _path = std::move(other._path);
    _fd = std::exchange(other._fd, -1);
  }
  return *this;
}

OpenFile OpenFile::Open(const std::filesystem::path& path, Mode mode, std::string* error) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::Replace: flags |= O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW; break;
    case Mode::Update: flags |= O_WRONLY | O_CREAT; break;
    case Mode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW; break;
  }
  // The permission bits count only when the file is created, and the umask still reduces them.
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    FailErrno(error, mode == Mode::Read ? "open" : "create", path);
    return {};
  }
  return OpenFile(path, fd);
}

std::int64_t OpenFile::Size() const {
  struct stat info;
  if (_fd < 0 || ::fstat(_fd, &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

bool OpenFile::Write(std::string_view bytes, std::string* error) {
  while (!bytes.empty()) {
    ssize_t n = ::write(_fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno and would loop forever if retried, so it counts as a
    // failure with its own text.
    if (n <= 0) return n < 0 ? FailErrno(error, "write", _path) : Fail(error, "write", _path, "nothing written");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool OpenFile::CopyRange(const OpenFile& from, std::uint64_t fromOffset, std::uint64_t toOffset,
                         std::uint64_t length, std::string* error) {
  loff_t in = static_cast<loff_t>(fromOffset), out = static_cast<loff_t>(toOffset);
  while (length > 0) {
    // The kernel advances in and out by the bytes copied. If 4 of 10 bytes are done when a later
    // call is refused, the fallback starts 4 bytes further on with 6 left.
    ssize_t n = ::copy_file_range(from._fd, &in, _fd, &out, static_cast<std::size_t>(length), 0);
    if (n < 0 && errno == EINTR) continue;
    // File systems (or kernels) that cannot copy between these two files.
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
      return CopyByReading(from, static_cast<std::uint64_t>(in), static_cast<std::uint64_t>(out), length, error);
    if (n < 0) return FailErrno(error, "copy into", _path);
    if (n == 0) return Fail(error, "copy from", from._path, kSourceEnded);
    length -= static_cast<std::uint64_t>(n);
  }
  return true;
}

bool OpenFile::CopyByReading(const OpenFile& from, std::uint64_t fromOffset, std::uint64_t toOffset,
                             std::uint64_t length, std::string* error) {
  // At most 1 MiB is held at a time, and less for a shorter range.
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1 << 20)));
  while (length > 0) {
    ssize_t n = ::pread(from._fd, buffer.data(), std::min<std::size_t>(buffer.size(), length),
                        static_cast<off_t>(fromOffset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailErrno(error, "read", from._path);
    if (n == 0) return Fail(error, "copy from", from._path, kSourceEnded);
    // pwrite may take only part of the block, so the inner loop finishes it before the next read
    // reuses the buffer.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::pwrite(_fd, buffer.data() + done, static_cast<std::size_t>(n - done),
                           static_cast<off_t>(toOffset));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return w < 0 ? FailErrno(error, "write", _path) : Fail(error, "write", _path, "nothing written");
      done += w;
      toOffset += static_cast<std::uint64_t>(w);
    }
    fromOffset += static_cast<std::uint64_t>(n);
    length -= static_cast<std::uint64_t>(n);
  }
  return true;
}

bool OpenFile::Sync(std::string* error) { return ::fsync(_fd) == 0 || FailErrno(error, "sync", _path); }

bool OpenFile::SyncData(std::string* error) { return ::fdatasync(_fd) == 0 || FailErrno(error, "sync", _path); }

bool OpenFile::StartWriteBack(std::uint64_t offset, std::uint64_t length, std::string* error) {
  // This starts the writing only; Sync or SyncData is still needed before the data can be counted
  // on to survive a crash.
  return ::sync_file_range(_fd, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE) == 0 ||
         FailErrno(error, "start writing back", _path);
}

bool OpenFile::Close(std::string* error) {
  if (_fd < 0) return true;
  // The member becomes -1 even when close fails, so the destructor cannot close a number that may
  // by then belong to another file.
  int rc = ::close(std::exchange(_fd, -1));
  return rc == 0 || FailErrno(error, "close", _path);
}

}  // namespace Engine::Files
