/*
 * Writes numbers as fixed-point text by rounding their decimal digits by hand, and reads the
 * number of decimals out of a format string.
 */
#include "engine/localization/NumberText.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace Engine::Localization {

std::string FormatFixed(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Keeps the index of the rounding digit inside the 1100 digits printed.
  decimals = std::clamp(decimals, 0, 20);
  // 1100 decimals hold every double exactly (the smallest needs 1074), so the digit after
  // the kept ones decides the rounding without any earlier rounding of its own.
  std::string exact = fmt::format("{:.1100f}", std::fabs(value));
  const std::size_t point = exact.find('.');
  std::string kept = exact.substr(0, point + (decimals > 0 ? decimals + 1 : 0));
  // For 0.375 with 2 decimals, kept is "0.37" and the next digit, 5, makes it "0.38".
  const bool roundUp = exact[point + 1 + decimals] >= '5';
  if (roundUp) {
    int i = static_cast<int>(kept.size()) - 1;
    // Carries leftwards over nines: 9.96 with 1 decimal starts as "9.9", becomes "0.0" and gets a
    // leading 1, giving "10.0".
    for (; i >= 0; --i) {
      if (kept[i] == '.') continue;
      if (kept[i] != '9') {
        ++kept[i];
        break;
      }
      kept[i] = '0';
    }
    if (i < 0) kept.insert(kept.begin(), '1');
  }
  const bool zero = kept.find_first_not_of("0.") == std::string::npos;
  return (value < 0 && !zero) ? "-" + kept : kept;
}

int DecimalsOfFormat(std::string_view format) {
  if (format.empty()) return -1;
  if (format == "F" || format == "f") return 2;
  // At most two digits are read, so n cannot overflow; "F100" falls through to -1.
  if ((format.front() == 'F' || format.front() == 'f') && format.size() <= 3) {
    int n = 0;
    for (char c : format.substr(1)) {
      if (c < '0' || c > '9') return -1;
      n = n * 10 + (c - '0');
    }
    return n;
  }
  if (format == "0") return 0;
  if (format.size() >= 3 && format.substr(0, 2) == "0." &&
      format.find_first_not_of('0', 2) == std::string_view::npos)
    return static_cast<int>(format.size()) - 2;
  return -1;
}

}  // namespace Engine::Localization
