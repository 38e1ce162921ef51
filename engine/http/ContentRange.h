#pragma once
// Reading the Content-Range of a 206 answer ("bytes first-last/total" or "bytes first-last/*"),
// so that a ranged download can check it got the bytes it asked for.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Engine {

struct ContentRange {
  std::int64_t First = 0;
  std::int64_t Last = 0;     // inclusive
  std::int64_t Total = -1;   // -1: not given ("*")
  std::int64_t Length() const { return Last - First + 1; }
};

// Nothing for anything else, an unsatisfied range ("bytes */total") included.
std::optional<ContentRange> ParseContentRange(std::string_view value);

}  // namespace Engine
