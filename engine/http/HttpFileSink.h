#pragma once
// Where a download to a file writes: "<target>.part", renamed over the target on Commit and
// removed on Discard (or when dropped without either).
#include <cstdint>
#include <filesystem>
#include <string>

namespace Engine::Detail {

class HttpFileSink {
 public:
  explicit HttpFileSink(std::filesystem::path target);
  ~HttpFileSink();
  HttpFileSink(const HttpFileSink&) = delete;
  HttpFileSink& operator=(const HttpFileSink&) = delete;

  // Creates (or truncates) the temporary file; false with Error() set on failure.
  bool Open();
  bool Write(const char* data, std::size_t size);
  // Closes (with fsync when asked) and renames over the target.
  bool Commit(bool sync);
  void Discard();
  const std::string& Error() const { return _error; }
  static std::filesystem::path TemporaryPath(const std::filesystem::path& target);

 private:
  std::filesystem::path _target;
  std::filesystem::path _temporary;
  int _fd = -1;
  std::string _error;
};

}  // namespace Engine::Detail
