/*
 * Turns a Range header into the offset and length to serve. The text is narrowed step by step:
 * unit, single range, then the two sides of the dash. Syntax is judged before the file's size, so
 * a malformed range gives the whole file and only a well-formed one can be unsatisfiable.
 */
#include "engine/httpserve/RangeHeader.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace Engine::HttpServe {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Accepts only a whole string of digits: from_chars also reads a minus sign, hence the check for
// negatives, and a number too large for 64 bits is an error.
std::optional<std::int64_t> ParseNumber(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

ServedRange ParseRangeHeader(std::string_view header, std::int64_t size) {
  ServedRange whole{ServedRange::Kind::WholeFile, 0, size};
  header = Trim(header);
  constexpr std::string_view unit = "bytes=";
  // Anything but one well-formed byte range is ignored, as a server may.
  if (header.substr(0, unit.size()) != unit) return whole;
  std::string_view rangeSet = Trim(header.substr(unit.size()));
  if (rangeSet.find(',') != std::string_view::npos) return whole;
  auto dash = rangeSet.find('-');
  if (dash == std::string_view::npos) return whole;
  std::string_view a = Trim(rangeSet.substr(0, dash));
  std::string_view b = Trim(rangeSet.substr(dash + 1));
  ServedRange unsatisfiable{ServedRange::Kind::Unsatisfiable, 0, 0};
  // Nothing before the dash asks for the last n bytes: "bytes=-200" of a 1000-byte file gives
  // First 800, Length 200. A suffix longer than the file gives all of it.
  if (a.empty()) {
    auto suffix = ParseNumber(b);
    if (!suffix) return whole;
    if (*suffix == 0 || size == 0) return unsatisfiable;
    std::int64_t n = std::min(*suffix, size);
    return {ServedRange::Kind::Partial, size - n, n};
  }
  auto first = ParseNumber(a);
  if (!first) return whole;
  // An open end, as in "bytes=500-", runs to the last byte.
  std::int64_t last = size - 1;
  if (!b.empty()) {
    auto parsed = ParseNumber(b);
    if (!parsed || *parsed < *first) return whole;
    // Both ends are inclusive: "bytes=900-2000" of 1000 bytes is cut to 900-999, Length 100.
    last = std::min(*parsed, size - 1);
  }
  // Also catches every start in an empty file, where last is -1.
  if (*first >= size) return unsatisfiable;
  return {ServedRange::Kind::Partial, *first, last - *first + 1};
}

}  // namespace Engine::HttpServe
