#pragma once
// Greedy line wrapping at ICU break opportunities, measured by the caller's function (the
// font engine's shaped widths, or a fixed-width fake in tests). A word wider than the line is
// split between grapheme clusters.
#include "engine/ui/LineBreaker.h"

#include <functional>
#include <string_view>
#include <vector>

namespace Engine {

struct TextLine {
  std::size_t begin = 0;  // byte range in the text, trailing spaces and line feed excluded
  std::size_t end = 0;
  float width = 0;
};

using MeasureFunction = std::function<float(std::string_view)>;

// maxWidth <= 0: no wrapping (lines end only at line feeds).
std::vector<TextLine> WrapText(std::string_view text, const std::string& locale, float maxWidth,
                               const MeasureFunction& measure);

}  // namespace Engine
