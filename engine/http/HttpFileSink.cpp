/*
 * Writes a download to disk so that it can be kept or undone as a whole. Open, then any number of
 * Writes, then Commit or Discard is the expected order. The descriptor doubles as the sign that
 * the outcome is still undecided: once it is -1, Discard and the destructor do nothing.
 */
#include "engine/http/HttpFileSink.h"

#include "engine/kernel/Log.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine::Detail {

// With an offset both paths are the target. _temporary is built from _target, so _target must stay
// declared first.
HttpFileSink::HttpFileSink(std::filesystem::path target, std::optional<std::uint64_t> writeAt)
    : _target(std::move(target)), _temporary(writeAt ? _target : TemporaryPath(_target)), _writeAt(writeAt) {}

HttpFileSink::~HttpFileSink() { Discard(); }

std::filesystem::path HttpFileSink::TemporaryPath(const std::filesystem::path& target) {
  // Staying in the target's folder lets the rename work within one file system.
  return target.string() + ".part";
}

bool HttpFileSink::Open() {
  _fd = ::open(_temporary.c_str(), O_WRONLY | O_CREAT | (_writeAt ? 0 : O_TRUNC) | O_CLOEXEC, 0644);
  if (_fd < 0) {
    _error = fmt::format("cannot create {}: {}", _temporary.string(), std::strerror(errno));
    return false;
  }
  struct stat info {};
  // A file that was just created is 0 bytes long, so it passes only for offset 0.
  if (_writeAt && (::fstat(_fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) != *_writeAt)) {
    // Writing elsewhere than at its end would leave a hole or overwrite bytes that were kept.
    _error = fmt::format("{} is not {} bytes long", _temporary.string(), *_writeAt);
    ::close(_fd);
    _fd = -1;
    return false;
  }
  return true;
}

bool HttpFileSink::Write(const char* data, std::size_t size) {
  while (size > 0) {
    // With an offset of 1000 and 200 bytes written, the next block goes to 1200.
    ssize_t n =
        _writeAt ? ::pwrite(_fd, data, size, static_cast<off_t>(*_writeAt + _written)) : ::write(_fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so it is reported as a full disk.
      _error = fmt::format("cannot write {}: {}", _temporary.string(), std::strerror(n < 0 ? errno : ENOSPC));
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    _written += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool HttpFileSink::Commit(bool sync) {
  if (_fd < 0) return false;
  // Synced before the rename, so that the target's name does not come to stand for data that is
  // not yet on disk.
  bool ok = !sync || ::fsync(_fd) == 0;
  if (!ok) _error = fmt::format("cannot sync {}: {}", _temporary.string(), std::strerror(errno));
  // The file is closed even after a failed sync, but the first error's message is kept.
  if (::close(_fd) != 0 && ok) {
    ok = false;
    _error = fmt::format("cannot close {}: {}", _temporary.string(), std::strerror(errno));
  }
  _fd = -1;
  if (_writeAt) {
    if (!ok) Cut();
    return ok;
  }
  if (ok && std::rename(_temporary.c_str(), _target.c_str()) != 0) {
    ok = false;
    _error = fmt::format("cannot rename {} to {}: {}", _temporary.string(), _target.string(), std::strerror(errno));
  }
  if (!ok) ::unlink(_temporary.c_str());
  return ok;
}

void HttpFileSink::Discard() {
  if (_fd < 0) return;
  ::close(_fd);
  _fd = -1;
  if (_writeAt) Cut();
  else ::unlink(_temporary.c_str());
}

void HttpFileSink::Cut() {
  // Works by path, because both callers have already closed the descriptor.
  if (::truncate(_temporary.c_str(), static_cast<off_t>(*_writeAt)) != 0)
    Log::Error("HTTP: cannot cut {} back to {} bytes: {}", _temporary.string(), *_writeAt, std::strerror(errno));
}

}  // namespace Engine::Detail
