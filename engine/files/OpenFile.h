#pragma once
// An open file, closed when the object goes, for the jobs beyond whole-file reads and atomic
// replacement: data written in blocks, byte ranges copied between files by the kernel, flushes.
// Failures come back as false with a message naming the path and the step.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine::Files {

class OpenFile {
 public:
  enum class Mode {
    Read,
    Replace,  // created, or emptied when it exists; never opened through a symlink
    Update,   // created when missing, contents kept
    Append,   // created when missing, every write at its end; never opened through a symlink
  };

  OpenFile() = default;
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // Not open (IsOpen false) with a message in error when the file cannot be opened.
  static OpenFile Open(const std::filesystem::path& path, Mode mode, std::string* error = nullptr);

  bool IsOpen() const { return _fd >= 0; }
  const std::filesystem::path& Path() const { return _path; }
  // For engine modules that map or read the file themselves; the file keeps ownership.
  int Descriptor() const { return _fd; }
  // The current size in bytes; -1 when it cannot be read.
  std::int64_t Size() const;

  // Appends bytes at the current position.
  bool Write(std::string_view bytes, std::string* error = nullptr);
  // Copies length bytes of from, starting at fromOffset, into this file at toOffset; neither
  // file's position moves. The kernel copies where the file systems allow it, plain reads and
  // writes otherwise. Fails when from ends before the range does.
  bool CopyRange(const OpenFile& from, std::uint64_t fromOffset, std::uint64_t toOffset, std::uint64_t length,
                 std::string* error = nullptr);
  // Flushes data and metadata to disk.
  bool Sync(std::string* error = nullptr);
  // Flushes the data (and the size) to disk, not the other metadata.
  bool SyncData(std::string* error = nullptr);
  // Starts writing a range's data to disk without waiting for it, so a later sync has less
  // left to wait for.
  bool StartWriteBack(std::uint64_t offset, std::uint64_t length, std::string* error = nullptr);
  // Closes now, reporting what close reports (a late write error on some file systems).
  bool Close(std::string* error = nullptr);

 private:
  OpenFile(std::filesystem::path path, int fd) : _path(std::move(path)), _fd(fd) {}
  bool CopyByReading(const OpenFile& from, std::uint64_t fromOffset, std::uint64_t toOffset, std::uint64_t length,
                     std::string* error);

  std::filesystem::path _path;
  int _fd = -1;
};

}  // namespace Engine::Files
