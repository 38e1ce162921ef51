#pragma once
// Numbers as players read them, whatever the machine's locale: English digits, "." as the
// decimal point, and halves rounded away from zero on the number's exact binary value (1.125,
// which a double holds exactly, gives "1.13"; 1.005, held as 1.00499..., gives "1.00").
#include <string>
#include <string_view>

namespace Engine::Localization {

// Fixed-point text with that many decimals (0 to 20). NaN gives "NaN", infinities
// "Infinity" and "-Infinity"; a value that rounds to zero carries no minus sign.
std::string FormatFixed(double value, int decimals);

// The decimals of a .NET-style number format: "F2" and "0.00" give 2, "F" gives 2, "0" gives
// 0; -1 for anything else.
int DecimalsOfFormat(std::string_view format);

}  // namespace Engine::Localization
