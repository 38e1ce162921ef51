#pragma once
// How the context menu reads and shows its values: widths as plain numbers, curve styles by
// name.
#include "flowchart/graph/GraphEnums.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday::Graph::MenuText {

// A finite float in the invariant form (optional sign, decimal point, exponent, blanks around);
// nullopt for anything else.
std::optional<float> ReadNumber(std::string_view text);
// The shortest text that reads back as the value ("3", "2.5").
std::string NumberText(float value);
// Spline, Z_Shape, Soft_Z_Shape, Line: in value order.
const std::vector<std::string>& CurveStyleNames();
std::optional<CurveStyle> CurveStyleNamed(std::string_view name);

}  // namespace Halfday::Graph::MenuText
