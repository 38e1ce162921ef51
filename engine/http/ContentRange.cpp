/*
 * Parses a Content-Range value from left to right, with small helpers that consume what they match
 * from the front of the view.
 */
#include "engine/http/ContentRange.h"

#include <charconv>

namespace Engine {

namespace {

// Overflow and negative numbers are refused, and the view moves on only after success.
bool ReadNumber(std::string_view& s, std::int64_t& out) {
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (error != std::errc() || end == s.data() || out < 0) return false;
  s.remove_prefix(static_cast<std::size_t>(end - s.data()));
  return true;
}

bool Skip(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<ContentRange> ParseContentRange(std::string_view value) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  constexpr std::string_view unit = "bytes ";
  if (value.substr(0, unit.size()) != unit) return std::nullopt;
  value.remove_prefix(unit.size());
  ContentRange range;
  // "bytes 0-499/1234" gives First 0, Last 499 and, below, Total 1234, so Length is 500.
  if (!ReadNumber(value, range.First) || !Skip(value, '-') || !ReadNumber(value, range.Last) || !Skip(value, '/'))
    return std::nullopt;
  if (value == "*") {
    range.Total = -1;
  } else if (!ReadNumber(value, range.Total) || !value.empty() || range.Last >= range.Total) {
    // Last is inclusive and must stay below the total: "0-9/10" passes, "0-10/10" does not.
    // Trailing characters are refused too.
    return std::nullopt;
  }
  if (range.Last < range.First) return std::nullopt;
  return range;
}

}  // namespace Engine
