#pragma once
// Typed numbers of the debug panels: a whole number with optional spaces around it and an
// optional sign; anything else (empty, a fraction, letters, a value outside int) is none.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Halfday {

std::optional<int> ParseWholeNumber(std::string_view text);

// base + delta when it fits an int; none otherwise.
std::optional<int> CheckedSum(int base, std::int64_t delta);

}  // namespace Halfday
