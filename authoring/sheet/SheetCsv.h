#pragma once
// A spreadsheet's CSV export as JSON: the first line names the columns, every further line
// becomes an object mapping each column name to its cell, in column order. Cells keep their
// quotes and blanks as written. Lines end at any of CR LF, LF CR, LF or CR; the empty rest after
// a final line break is no data line. Cells end at each comma with an even number of quotes
// after it on its line (a comma outside quotes), found in one pass over the line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday::Sheet {

std::vector<std::string_view> SplitLines(std::string_view text);
std::vector<std::string_view> SplitCells(std::string_view line);
// Nullopt with `error` naming the line for a repeated column name or a line with fewer cells
// than the header.
std::optional<std::string> ToJson(std::string_view csv, std::string& error);

}  // namespace Halfday::Sheet
