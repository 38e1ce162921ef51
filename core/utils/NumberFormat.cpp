#include "core/utils/NumberFormat.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace Halfday {

namespace {

// value (>= 0) with at most `places` decimals, trailing zeros dropped. Like the custom numeric
// formats "0.#" and "0.##": the value is first taken to 15 significant digits, then rounded
// half away from zero on those decimal digits.
std::string Decimals(double value, int places) {
  std::string sci = fmt::format("{:.14e}", value);  // d.dddddddddddddde±x
  std::size_t e = sci.find('e');
  std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
  int exponent = std::atoi(sci.c_str() + e + 1);
  // digits[i] has weight 10^(exponent - i); keep those with weight >= 10^-places.
  int intDigits = exponent + 1;
  int keep = intDigits + places;
  if (keep < 0) return "0";
  std::string kept = digits.substr(0, static_cast<std::size_t>(std::min<int>(keep, static_cast<int>(digits.size()))));
  kept.resize(static_cast<std::size_t>(keep), '0');
  if (static_cast<std::size_t>(keep) < digits.size() && digits[static_cast<std::size_t>(keep)] >= '5') {
    int i = keep - 1;
    for (; i >= 0; --i) {
      if (kept[static_cast<std::size_t>(i)] != '9') {
        ++kept[static_cast<std::size_t>(i)];
        break;
      }
      kept[static_cast<std::size_t>(i)] = '0';
    }
    if (i < 0) {
      kept.insert(kept.begin(), '1');
      ++intDigits;
    }
  }
  // Pad small values so the integer part has at least one digit.
  while (intDigits < 1) {
    kept.insert(kept.begin(), '0');
    ++intDigits;
  }
  std::string whole = kept.substr(0, static_cast<std::size_t>(intDigits));
  std::string fraction = kept.substr(static_cast<std::size_t>(intDigits));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  return fraction.empty() ? whole : whole + "." + fraction;
}

std::string Grouped(int num) {
  std::string digits = std::to_string(std::llabs(static_cast<long long>(num)));
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return num < 0 ? "-" + out : out;
}

}  // namespace

std::string NumberFormat::GetFormat(int num) {
  if (num >= 100'000'000) return Decimals(num / 1'000'000.0, 1) + "M";
  if (num >= 1'000'000) return Decimals(num / 1'000'000.0, 2) + "M";
  if (num >= 100'000) return Decimals(num / 1'000.0, 1) + "k";
  if (num >= 10'000) return Decimals(num / 1'000.0, 2) + "k";
  return Grouped(num);
}

}  // namespace Halfday
