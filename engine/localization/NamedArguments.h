#pragma once
// Named values put into a localized sentence: "{resolution}" takes the text or number as it
// is, "{size:0.00}" or "{size:F2}" a number with that many decimals (NumberText.h). The
// wording and the number format belong to the table entry, so each language can differ. A
// placeholder naming no argument, or with a format that is not understood, stays as written.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine::Localization {

struct NamedArgument {
  std::string Name;
  std::variant<std::string, double> Value;
};

std::string FormatNamed(std::string_view text, const std::vector<NamedArgument>& arguments);

}  // namespace Engine::Localization
