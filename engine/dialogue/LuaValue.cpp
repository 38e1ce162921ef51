/*
 * Converts a stored leaf value to text, int, bool or float, and compares two values. Each As
 * method passes the variant to a local visitor with one overload per alternative, so the
 * conversion is chosen by the kind held at that moment. The text, clamping and truncating helpers
 * above them report no errors: input they cannot use becomes 0. Equality stands apart from these
 * conversions and treats only integers and floats as comparable across kinds.
 */
#include "engine/dialogue/LuaValue.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

constexpr auto IntMin = std::numeric_limits<std::int32_t>::min();
constexpr auto IntMax = std::numeric_limits<std::int32_t>::max();

// Saturates rather than wraps: 3000000000 becomes 2147483647.
int ClampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, IntMin, IntMax)); }

int TruncateToInt(double v) {
  // NaN compares false with both bounds below, so without this test it would reach the cast, which
  // is undefined for it.
  if (std::isnan(v)) return 0;
  // Both bounds are handled before the cast because casting a double outside int's range is
  // undefined. In between, -2.7 gives -2.
  if (v <= IntMin) return IntMin;
  if (v >= IntMax) return IntMax;
  return static_cast<int>(v);  // truncates toward zero
}

std::string_view Trim(std::string_view s) {
  // The cast matters for bytes above 127, such as UTF-8 text: isspace is undefined for negative
  // char values.
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

int ParseInt(std::string_view text) {
  auto s = Trim(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return 0;
  bool negative = s.front() == '-';
  auto digits = negative ? s.substr(1) : s;
  // The whole text must be digits, so "12a" and "2.5" give 0 rather than a leading 12 or 2.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  // Clamp instead of failing on long digit runs: saturate once past int32.
  std::int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    // The limit is one past IntMax so that "-2147483648" keeps its exact magnitude until it is
    // negated. Stopping here holds value below about 2.2e10, far from overflowing int64 however
    // many digits follow.
    if (value > static_cast<std::int64_t>(IntMax) + 1) break;
  }
  return ClampToInt(negative ? -value : value);
}

double ParseFloat(std::string_view text) {
  auto s = Trim(text);
  // std::from_chars accepts a minus sign but no leading plus, so the plus is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The end check refuses trailing characters ("2.5x" gives 0). The finite check is needed because
  // from_chars also parses "inf" and "nan".
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return 0;
  return value;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // The sizes are compared first, since std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string LuaValue::AsText() const {
  struct V {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(std::int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return fmt::format("{}", v); }
    std::string operator()(const std::string& v) const { return v; }
  };
  return std::visit(V{}, _value);
}

int LuaValue::AsInt() const {
  struct V {
    int operator()(std::monostate) const { return 0; }
    int operator()(bool v) const { return v ? 1 : 0; }
    int operator()(std::int64_t v) const { return ClampToInt(v); }
    int operator()(double v) const { return TruncateToInt(v); }
    int operator()(const std::string& v) const { return ParseInt(v); }
  };
  return std::visit(V{}, _value);
}

bool LuaValue::AsBool() const {
  struct V {
    bool operator()(std::monostate) const { return false; }
    bool operator()(bool v) const { return v; }
    bool operator()(std::int64_t v) const { return v != 0; }
    bool operator()(double v) const { return v != 0; }
    // Only the word counts, not a number in text: "1" is false here although AsInt gives 1 for it.
    bool operator()(const std::string& v) const { return EqualsIgnoreCase(v, "true"); }
  };
  return std::visit(V{}, _value);
}

double LuaValue::AsFloat() const {
  struct V {
    double operator()(std::monostate) const { return 0; }
    double operator()(bool v) const { return v ? 1 : 0; }
    double operator()(std::int64_t v) const { return static_cast<double>(v); }
    double operator()(double v) const { return v; }
    double operator()(const std::string& v) const { return ParseFloat(v); }
  };
  return std::visit(V{}, _value);
}

std::string LuaValue::Describe() const {
  if (IsNil()) return "nil";
  // The quotes keep the text "3" apart from the integer 3 in a log.
  if (IsString()) return fmt::format("\"{}\"", std::get<std::string>(_value));
  return AsText();
}

bool operator==(const LuaValue& a, const LuaValue& b) {
  const auto& x = a._value;
  const auto& y = b._value;
  bool xNumber = a.IsInteger() || a.IsFloat();
  bool yNumber = b.IsInteger() || b.IsFloat();
  if (xNumber && yNumber) {
    if (a.IsFloat() && b.IsFloat()) return std::get<double>(x) == std::get<double>(y);
    if (a.IsInteger() && b.IsInteger()) return std::get<std::int64_t>(x) == std::get<std::int64_t>(y);
    // An integer equals a float only when the float holds exactly that integer, as in Lua.
    std::int64_t i = a.IsInteger() ? std::get<std::int64_t>(x) : std::get<std::int64_t>(y);
    double d = a.IsFloat() ? std::get<double>(x) : std::get<double>(y);
    // The range test is negated so that NaN fails it too. The upper bound is 2^63, which int64
    // cannot hold, hence the strict comparison; passing both tests makes the cast below exact.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || std::trunc(d) != d) return false;
    // Compared as integers because converting i to double could round: 9007199254740993 would then
    // equal 9007199254740992.0.
    return static_cast<std::int64_t>(d) == i;
  }
  // The variant compares the kind first, so true differs from 1 and "3" from 3.
  return x == y;
}

}  // namespace Engine
