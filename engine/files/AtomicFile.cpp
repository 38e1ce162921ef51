#include "engine/files/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace Engine::Files {
namespace {

bool Fail(std::string* error, std::string_view step, const std::filesystem::path& path, int err) {
  if (error) *error = fmt::format("{} {}: {}", step, path.string(), std::strerror(err));
  return false;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

std::filesystem::path TemporaryName(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  // Hidden and unique per process and write; same folder, so the rename stays on one device.
  auto name = fmt::format(".{}.{}.{}.tmp", path.filename().string(), ::getpid(), counter.fetch_add(1));
  return path.parent_path() / name;
}

}  // namespace

bool SyncFolder(const std::filesystem::path& folder, std::string* error) {
  auto dir = folder.empty() ? std::filesystem::path(".") : folder;
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(error, "open folder", dir, errno);
  int rc = ::fsync(fd);
  int err = errno;
  ::close(fd);
  if (rc != 0) return Fail(error, "sync folder", dir, err);
  return true;
}

bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  if (path.empty() || !path.has_filename()) return Fail(error, "replace", path, EINVAL);
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temp = TemporaryName(path);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Fail(error, "create temporary file for", path, errno);

  const char* step = nullptr;
  if (!WriteAll(fd, bytes))
    step = "write";
  else if (::fsync(fd) != 0)
    step = "sync";
  int err = errno;
  if (::close(fd) != 0 && !step) {
    step = "close";
    err = errno;
  }
  if (!step && ::rename(temp.c_str(), path.c_str()) != 0) {
    step = "rename over";
    err = errno;
  }
  if (step) {
    ::unlink(temp.c_str());
    return Fail(error, step, path, err);
  }
  // The new name must survive a crash too.
  return SyncFolder(path.parent_path(), error);
}

}  // namespace Engine::Files
