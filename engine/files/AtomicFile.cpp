#include "engine/files/AtomicFile.h"

#include "engine/files/SafePath.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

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

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process whose TemporaryName this is, when name is one (".<file>.<pid>.<n>.tmp").
std::optional<pid_t> WriterOf(std::string_view name) {
  constexpr std::string_view suffix = ".tmp";
  if (name.size() <= 1 + suffix.size() || name.front() != '.' || !name.ends_with(suffix)) return std::nullopt;
  name = name.substr(1, name.size() - 1 - suffix.size());
  auto counterDot = name.rfind('.');
  if (counterDot == std::string_view::npos || counterDot == 0 || !AllDigits(name.substr(counterDot + 1)))
    return std::nullopt;
  auto pidDot = name.rfind('.', counterDot - 1);
  if (pidDot == std::string_view::npos || pidDot == 0) return std::nullopt;
  std::string_view digits = name.substr(pidDot + 1, counterDot - pidDot - 1);
  pid_t pid = 0;
  if (!AllDigits(digits) || std::from_chars(digits.data(), digits.data() + digits.size(), pid).ec != std::errc())
    return std::nullopt;
  return pid;
}

bool IsRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// A writer killed between creating its temporary and the rename leaves the temporary behind.
// Those of processes that are gone are removed; this process's own may belong to a write
// under way on another thread, and another running process may still be writing.
void RemoveStaleTemporaries(const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    auto writer = WriterOf(it->path().filename().native());
    std::error_code typeError;
    if (!writer || *writer == ::getpid() || IsRunning(*writer) || !it->is_regular_file(typeError)) continue;
    std::error_code removeError;
    std::filesystem::remove(it->path(), removeError);
  }
}

// Once per folder and process, before the first write into it.
void RemoveStaleTemporariesOnce(const std::filesystem::path& folder) {
  struct Cleaned {
    std::mutex mutex;
    std::set<std::filesystem::path> folders;
  };
  // Never destroyed: the shared writer still replaces files while statics go at exit.
  static Cleaned* cleaned = new Cleaned;
  auto key = NormalizeFolder(folder.empty() ? std::filesystem::path(".") : folder);
  {
    std::lock_guard lock(cleaned->mutex);
    if (!cleaned->folders.insert(key).second) return;
  }
  RemoveStaleTemporaries(key);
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
  RemoveStaleTemporariesOnce(path.parent_path());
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
