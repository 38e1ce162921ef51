/*
 * Turns menu text into floats and curve styles and back, reporting input it cannot use as an empty
 * optional.
 */
#include "flowchart/graph/MenuText.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace Halfday::Graph::MenuText {

std::optional<float> ReadNumber(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // from_chars accepts no leading plus, so one is dropped: "+2.5" reads as 2.5. In "+-2" it stays,
  // which makes the parse fail.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Trailing characters, as in "3px", fail the end test; "inf" and "nan" parse but fail isfinite.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string NumberText(float value) { return fmt::format("{}", value); }

const std::vector<std::string>& CurveStyleNames() {
  static const std::vector<std::string> names{"Spline", "Z_Shape", "Soft_Z_Shape", "Line"};
  return names;
}

// The index in the name list is the enum value, so both must keep the same order. Matching is
// case-sensitive.
std::optional<CurveStyle> CurveStyleNamed(std::string_view name) {
  const auto& names = CurveStyleNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<CurveStyle>(i);
  return std::nullopt;
}

}  // namespace Halfday::Graph::MenuText
