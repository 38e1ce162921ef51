/*
 * Splits text into numbered rows and feeds them one by one to a callback that can stop the
 * reading. Rows ahead of a short line have already been delivered when its error is reported, so a
 * caller can be left with partial results.
 */
#include "authoring/timeline/PlainCsvRows.h"

#include "authoring/common/CsvText.h"

#include <fmt/format.h>

namespace Halfday {

std::string RowPlace(std::string_view source, std::size_t line) { return fmt::format("{}:{}: ", source, line); }

void ReadPlainCsvRows(std::string_view text, std::string_view source, std::size_t minFields, ToolReport& report,
                      const std::function<bool(const PlainCsvRow&)>& take) {
  const auto lines = Csv::SplitAt(text, '\n');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 == lines.size() && lines[i].empty()) break;
    PlainCsvRow row{i + 1, Csv::SplitAt(lines[i], ',')};
    if (row.Fields.size() < minFields) {
      report.Error(fmt::format("{}line has {} field(s), {} needed; reading stops here", RowPlace(source, row.Line),
                               row.Fields.size(), minFields));
      return;
    }
    if (!take(row)) return;
  }
}

}  // namespace Halfday
