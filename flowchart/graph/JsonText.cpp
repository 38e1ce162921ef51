/*
 * Writes JSON pieces into a string that is kept larger than its content, with a cursor marking the
 * end of the written part. Each piece reserves its longest form through Room, writes at the cursor
 * and moves it on; Grow runs when the reserve does not fit. Take cuts the string at the cursor and
 * hands it over.
 */
#include "flowchart/graph/JsonText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Halfday::Graph {

char* WriteFloat(char* out, float value) {
  if (!std::isfinite(value)) value = 0;
  // Tests the sign bit, not value < 0, so negative zero comes out as "-0".
  if (std::signbit(value)) {
    *out++ = '-';
    value = -value;
  }
  // Whole numbers below 2^24 are exact, and their shortest text is the integer's.
  if (value < 16777216.0f) {
    auto whole = static_cast<std::uint32_t>(value);
    if (static_cast<float>(whole) == value) return std::to_chars(out, out + MaxFloatChars, whole).ptr;
  }
  // The shortest digits from the routine fmt's "{}" uses, laid out as fmt lays them out.
  auto decimal = fmt::detail::dragonbox::to_decimal(value);
  char digits[16];
  int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, decimal.significand).ptr - digits);
  int exponent = decimal.exponent + count - 1;  // of the first digit
  // 3.4028235e+38 has the digits 34028235 and decimal exponent 31, so the first digit's exponent
  // is 31 + 8 - 1 = 38 and this form is taken.
  if (exponent < -4 || exponent >= 16) {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      out = std::copy(digits + 1, digits + count, out);
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;  // at most 45 for a float
    *out++ = static_cast<char>('0' + magnitude / 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return out;
  }
  // Zeros fill the places up to the point: 12345679 with exponent 2 gives "1234567900".
  if (decimal.exponent >= 0) return std::fill_n(std::copy(digits, digits + count, out), decimal.exponent, '0');
  int whole = exponent + 1;  // digits before the point
  if (whole > 0) {
    out = std::copy(digits, digits + whole, out);
    *out++ = '.';
    return std::copy(digits + whole, digits + count, out);
  }
  *out++ = '0';
  *out++ = '.';
  // For 0.0001 the exponent is -4 and whole is -3, so three zeros precede the digit.
  return std::copy(digits, digits + count, std::fill_n(out, -whole, '0'));
}

JsonText::JsonText(std::size_t estimate) {
  _text.resize(std::max<std::size_t>(estimate, 64));
  _at = _text.data();
  _end = _at + _text.size();
}

void JsonText::Int(std::int64_t value) {
  char* at = Room(20);  // "-9223372036854775808"
  _at = std::to_chars(at, at + 20, value).ptr;
}
void JsonText::UInt(std::uint64_t value) {
  char* at = Room(20);  // "18446744073709551615"
  _at = std::to_chars(at, at + 20, value).ptr;
}

void JsonText::String(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) {
      // Escapes and invalid UTF-8 (replaced) are the JSON library's.
      Raw(nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
      return;
    }
  char* at = Room(text.size() + 2);
  *at++ = '"';
  at = std::copy(text.begin(), text.end(), at);
  *at++ = '"';
  _at = at;
}

std::string JsonText::Take() {
  // The unused tail must go before the move, or it would be part of the result.
  _text.resize(static_cast<std::size_t>(_at - _text.data()));
  std::string text = std::move(_text);
  _text.clear();
  _at = _end = _text.data();
  return text;
}

void JsonText::Grow(std::size_t bytes) {
  // The offset is saved because resize may move the buffer and leave both pointers dangling.
  // Taking the larger size covers a piece that doubling cannot hold: 60 bytes used of 64 plus 100
  // more gives 160, not 128.
  std::size_t used = static_cast<std::size_t>(_at - _text.data());
  _text.resize(std::max(_text.size() * 2, used + bytes));
  _at = _text.data() + used;
  _end = _text.data() + _text.size();
}

}  // namespace Halfday::Graph
