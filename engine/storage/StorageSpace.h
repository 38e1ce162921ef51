#pragma once
// Free space on the file system that holds a folder: block size times the blocks available to
// an unprivileged process (statvfs), in bytes.
#include <cstdint>
#include <filesystem>
#include <string>

namespace Engine {

struct StorageSpace {
  std::int64_t AvailableBytes = -1;  // -1 when the query failed
  std::string Error;                 // why it failed
  bool Ok() const { return AvailableBytes >= 0; }
};

StorageSpace QueryStorageSpace(const std::filesystem::path& folder);

}  // namespace Engine
