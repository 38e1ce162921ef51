#pragma once
// SHA-256 of a file or of bytes, as lower-case hex; bundles in the cache are checked with it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Content {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, std::size_t size);
  std::string HexDigest();

  static std::string Of(std::string_view bytes);
  // nullopt when the file cannot be read.
  static std::optional<std::string> OfFile(const std::filesystem::path& path);

 private:
  void Block(const std::uint8_t* block);
  std::uint32_t _h[8];
  std::uint8_t _buffer[64];
  std::size_t _buffered = 0;
  std::uint64_t _length = 0;
};

}  // namespace Engine::Content
