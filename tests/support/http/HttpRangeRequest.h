#pragma once
// The server's reading of a Range header for one file: a single byte range, clamped to the
// file, or unsatisfiable (416), or absent or not understood (the whole file, 200).
#include <cstdint>
#include <string_view>

namespace TestSupport {

struct HttpRangeRequest {
  enum class Kind { WholeFile, Partial, Unsatisfiable };
  Kind kind = Kind::WholeFile;
  std::int64_t first = 0;
  std::int64_t length = 0;
};

// header: the Range header's value (empty when absent); size: the file's length.
HttpRangeRequest ParseRangeHeader(std::string_view header, std::int64_t size);

}  // namespace TestSupport
