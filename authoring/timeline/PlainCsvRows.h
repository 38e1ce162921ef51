#pragma once
// The dialogue tools' CSV files: lines cut at line feeds, fields at every comma, no quotes, no
// header. A line with too few fields ends the reading with an error naming its line; the empty
// piece after a final line feed is no line.
#include "authoring/common/ToolReport.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday {

struct PlainCsvRow {
  std::size_t Line = 0;  // from 1
  std::vector<std::string> Fields;
};

// Calls `take` per row in order until it answers false.
void ReadPlainCsvRows(std::string_view text, std::string_view source, std::size_t minFields, ToolReport& report,
                      const std::function<bool(const PlainCsvRow&)>& take);

// "source:line: " for messages about a row.
std::string RowPlace(std::string_view source, std::size_t line);

}  // namespace Halfday
