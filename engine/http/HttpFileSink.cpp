#include "engine/http/HttpFileSink.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Engine::Detail {

HttpFileSink::HttpFileSink(std::filesystem::path target)
    : _target(std::move(target)), _temporary(TemporaryPath(_target)) {}

HttpFileSink::~HttpFileSink() { Discard(); }

std::filesystem::path HttpFileSink::TemporaryPath(const std::filesystem::path& target) {
  return target.string() + ".part";
}

bool HttpFileSink::Open() {
  _fd = ::open(_temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (_fd < 0) {
    _error = fmt::format("cannot create {}: {}", _temporary.string(), std::strerror(errno));
    return false;
  }
  return true;
}

bool HttpFileSink::Write(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(_fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      _error = fmt::format("cannot write {}: {}", _temporary.string(), std::strerror(n < 0 ? errno : ENOSPC));
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool HttpFileSink::Commit(bool sync) {
  if (_fd < 0) return false;
  bool ok = !sync || ::fsync(_fd) == 0;
  if (!ok) _error = fmt::format("cannot sync {}: {}", _temporary.string(), std::strerror(errno));
  if (::close(_fd) != 0 && ok) {
    ok = false;
    _error = fmt::format("cannot close {}: {}", _temporary.string(), std::strerror(errno));
  }
  _fd = -1;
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
  ::unlink(_temporary.c_str());
}

}  // namespace Engine::Detail
