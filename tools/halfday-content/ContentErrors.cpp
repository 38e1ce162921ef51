/*
 * Formats each refusal into one finished line and appends it, so the order of calls is the order
 * of the report.
 */
#include "tools/halfday-content/ContentErrors.h"

#include "tools/halfday-content/SourceReader.h"

#include <fmt/format.h>

namespace Tools::Content {

void ContentErrors::Add(const std::string& file, int line, const std::string& message) {
  _lines.push_back(line > 0 ? fmt::format("{}:{}: {}", file, line, message) : fmt::format("{}: {}", file, message));
}

void ContentErrors::Add(const SourceRecord& record, const std::string& message) {
  Add(record.File, record.Line, message);
}

void ContentErrors::Add(const std::string& message) { _lines.push_back(message); }

}  // namespace Tools::Content
