/*
 * Wraps POSIX reads, std::filesystem and OpenFile in functions that report failure by their
 * result, often with a message in error. Reads, tests and listings call FileWriter::WaitForShared
 * before touching the disk; creation, removal and copying make no such call themselves. ReadBytes
 * and ListDirectory collect into a local and move it out at the end, so a failure leaves the
 * caller's output as it was.
 */
#include "engine/files/FileSystem.h"

#include "engine/files/FileWriter.h"
#include "engine/files/OpenFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace Engine::Files {
namespace fs = std::filesystem;

namespace {
bool Fail(std::string* error, std::string_view step, const fs::path& path, const std::string& why) {
  if (error) *error = fmt::format("{} {}: {}", step, path.string(), why);
  return false;
}
}  // namespace

bool ReadBytes(const fs::path& path, std::string& bytes, std::string* error) {
  FileWriter::WaitForShared(path);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, "open", path, std::strerror(errno));
  std::string out;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal interrupted the call before any byte arrived, so it is simply repeated.
      if (errno == EINTR) continue;
      // Saved first because close may overwrite errno, and the message must name the read's
      // failure.
      int err = errno;
      ::close(fd);
      return Fail(error, "read", path, std::strerror(err));
    }
    // Only zero marks the end of the file. A read may return fewer bytes than the buffer holds, so
    // the loop goes on until then.
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  bytes = std::move(out);
  return true;
}

std::string StripByteOrderMark(std::string text) {
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

bool ReadText(const fs::path& path, std::string& text, std::string* error) {
  std::string bytes;
  if (!ReadBytes(path, bytes, error)) return false;
  text = StripByteOrderMark(std::move(bytes));
  return true;
}

bool CreateDirectories(const fs::path& path, std::string* error) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // An error is overlooked when the folder is there anyway, for instance because another process
  // created it meanwhile.
  if (ec && !fs::is_directory(path)) return Fail(error, "create folder", path, ec.message());
  if (!fs::is_directory(path)) return Fail(error, "create folder", path, "not a folder");
  return true;
}

bool IsFile(const fs::path& path) {
  FileWriter::WaitForShared(path);
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool IsDirectory(const fs::path& path) {
  FileWriter::WaitForShared(path);
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool Exists(const fs::path& path) {
  FileWriter::WaitForShared(path);
  std::error_code ec;
  // symlink_status looks at the link itself rather than its target, which is why a dangling link
  // counts.
  return fs::exists(fs::symlink_status(path, ec));
}

std::int64_t SizeOf(const fs::path& path) {
  FileWriter::WaitForShared(path);
  std::error_code ec;
  // Rules out folders and missing paths, so file_size is asked about regular files only.
  if (!fs::is_regular_file(path, ec)) return -1;
  auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

void RemoveQuietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

bool CreateEmpty(const fs::path& path, std::string* error) {
  OpenFile file = OpenFile::Open(path, OpenFile::Mode::Replace, error);
  // The close counts towards the result, so an error that shows up only there is still reported.
  return file.IsOpen() && file.Close(error);
}

bool CopyRangeSynced(const fs::path& from, const fs::path& to, std::uint64_t toOffset, std::uint64_t length,
                     std::string* error) {
  OpenFile in = OpenFile::Open(from, OpenFile::Mode::Read, error);
  if (!in.IsOpen()) return false;
  OpenFile out = OpenFile::Open(to, OpenFile::Mode::Update, error);
  // The order matters: data is synced only after the full range is copied, and the chain stops at
  // the first step that fails. The 0 is the offset in the source.
  return out.IsOpen() && out.CopyRange(in, 0, toOffset, length, error) && out.SyncData(error) && out.Close(error);
}

namespace {
// Gathers and sorts one folder before descending, so a subfolder's entries follow it directly: a
// folder holding b and a/x lists as a, a/x, b.
bool ListInto(const fs::path& folder, std::vector<DirectoryEntry>& out, bool recursive, std::string* error) {
  std::error_code ec;
  std::vector<DirectoryEntry> here;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    DirectoryEntry entry;
    entry.Path = it->path();
    std::error_code typeError;
    // Two different statuses are used: the entry's own for folders, so recursion cannot loop
    // through a link, and the followed one for files.
    auto own = it->symlink_status(typeError);
    entry.IsDirectory = fs::is_directory(own);
    entry.IsFile = fs::is_regular_file(it->status(typeError));
    here.push_back(std::move(entry));
  }
  // A failed increment also ends the loop, so a listing cut short is reported here instead of
  // passing as complete.
  if (ec) return Fail(error, "list folder", folder, ec.message());
  std::sort(here.begin(), here.end(), [](auto& a, auto& b) { return a.Path.filename() < b.Path.filename(); });
  for (auto& entry : here) {
    out.push_back(entry);
    if (recursive && entry.IsDirectory && !ListInto(entry.Path, out, true, error)) return false;
  }
  return true;
}
}  // namespace

bool ListDirectory(const fs::path& folder, std::vector<DirectoryEntry>& entries, ListOptions options,
                   std::string* error) {
  FileWriter::WaitForShared(folder);
  std::vector<DirectoryEntry> out;
  if (!ListInto(folder, out, options.Recursive, error)) return false;
  entries = std::move(out);
  return true;
}

}  // namespace Engine::Files
