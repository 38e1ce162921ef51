/*
 * Parses typed text into an int and adds to an int without overflow, giving an empty optional on
 * failure.
 */
#include "debug/panels/WholeNumber.h"

#include <charconv>
#include <limits>

namespace Halfday {

std::optional<int> ParseWholeNumber(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  // std::from_chars accepts a minus but no plus, so the plus is removed here; the inner check
  // keeps "+-5" from passing as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects "3.5" and "12a", where parsing stops early without an error.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> CheckedSum(int base, std::int64_t delta) {
  const std::int64_t sum = static_cast<std::int64_t>(base) + delta;
  if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(sum);
}

}  // namespace Halfday
