#pragma once
// Where a download to a file writes: "<target>.part", renamed over the target on Commit and
// removed on Discard (or when dropped without either). Or, given an offset, the target itself
// from that offset on: Commit keeps the bytes, Discard cuts the file back to the offset.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Engine::Detail {

class HttpFileSink {
 public:
  explicit HttpFileSink(std::filesystem::path target, std::optional<std::uint64_t> writeAt = std::nullopt);
  ~HttpFileSink();
  HttpFileSink(const HttpFileSink&) = delete;
  HttpFileSink& operator=(const HttpFileSink&) = delete;

  // Creates (or truncates) the temporary file, or opens the target, which must be exactly
  // `writeAt` bytes long; false with Error() set on failure.
  bool Open();
  bool Write(const char* data, std::size_t size);
  // Closes (with fsync when asked) and renames over the target (in place: keeps the bytes).
  bool Commit(bool sync);
  void Discard();
  const std::string& Error() const { return _error; }
  static std::filesystem::path TemporaryPath(const std::filesystem::path& target);

 private:
  void Cut();  // in place: back to the offset

  std::filesystem::path _target;
  std::filesystem::path _temporary;
  std::optional<std::uint64_t> _writeAt;
  std::uint64_t _written = 0;
  int _fd = -1;
  std::string _error;
};

}  // namespace Engine::Detail
