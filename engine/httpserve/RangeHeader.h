#pragma once
// A server's reading of a Range header for one file: a single byte range, clamped to the
// file, or unsatisfiable (416), or absent or not understood (the whole file, 200).
#include <cstdint>
#include <string_view>

namespace Engine::HttpServe {

struct ServedRange {
  enum class Kind { WholeFile, Partial, Unsatisfiable };
  Kind Answer = Kind::WholeFile;
  std::int64_t First = 0;
  std::int64_t Length = 0;
};

// header: the Range header's value (empty when absent); size: the file's length.
ServedRange ParseRangeHeader(std::string_view header, std::int64_t size);

}  // namespace Engine::HttpServe
