/*
 * Fills named placeholders in a text in one pass from left to right. FormatNamed finds the next
 * brace pair and Substitute looks the name up and formats its value; without a result the braces
 * and their content are copied unchanged. Inserted values are not scanned again, so braces inside
 * an argument stay literal.
 */
#include "engine/localization/NamedArguments.h"

#include "engine/localization/NumberText.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

namespace Engine::Localization {

namespace {

std::optional<std::string> Substitute(std::string_view placeholder, const std::vector<NamedArgument>& arguments) {
  const std::size_t colon = placeholder.find(':');
  // Without a colon the count is npos and the whole placeholder is the name.
  const std::string_view name = placeholder.substr(0, colon);
  auto it = std::find_if(arguments.begin(), arguments.end(), [&](const NamedArgument& a) { return a.Name == name; });
  if (it == arguments.end()) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&it->Value)) return *text;
  const double number = std::get<double>(it->Value);
  if (colon == std::string_view::npos) return fmt::format("{}", number);
  const int decimals = DecimalsOfFormat(placeholder.substr(colon + 1));
  if (decimals < 0) return std::nullopt;
  return FormatFixed(number, decimals);
}

}  // namespace

std::string FormatNamed(std::string_view text, const std::vector<NamedArgument>& arguments) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    // The first '}' closes the placeholder, so "{a {b}" is looked up as "a {b". An unclosed '{'
    // ends the loop and the rest is copied as it is.
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const std::string_view placeholder = text.substr(open + 1, close - open - 1);
    if (auto value = Substitute(placeholder, arguments))
      out += *value;
    else
      out.append(text.substr(open, close - open + 1));
    at = close + 1;
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace Engine::Localization
