/*
 * Cuts CSV text into lines and lines into cells, then writes the cells straight into one JSON
 * string. Lines and cells are views into the caller's text, which has to outlive them. ToJson
 * checks the header before it writes and gives no partial result when a later line fails.
 */
#include "authoring/sheet/SheetCsv.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace Halfday::Sheet {

// Two equal break characters are two breaks: "a\n\nb" gives a, an empty line and b, while "a\r\nb"
// gives just a and b.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    lines.push_back(text.substr(from, i - from));
    // A two-character break: CR LF or LF CR.
    if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c) ++i;
    from = i + 1;
  }
  if (from < text.size() || lines.empty()) lines.push_back(text.substr(from));
  return lines;
}

std::vector<std::string_view> SplitCells(std::string_view line) {
  // Holds the number of quotes still ahead, so no comma needs a second scan. In a,"b,c" it is 2 at
  // the first comma, which cuts, and 1 at the second, which stays inside the cell.
  std::size_t quotesAfter = std::size_t(std::count(line.begin(), line.end(), '"'));
  std::vector<std::string_view> cells;
  std::size_t from = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') --quotesAfter;
    else if (line[i] == ',' && quotesAfter % 2 == 0) {
      cells.push_back(line.substr(from, i - from));
      from = i + 1;
    }
  }
  cells.push_back(line.substr(from));
  return cells;
}

std::optional<std::string> ToJson(std::string_view csv, std::string& error) {
  const auto lines = SplitLines(csv);
  const auto header = SplitCells(lines.front());
  std::set<std::string_view> names;
  for (const auto& name : header)
    if (!names.insert(name).second) {
      error = fmt::format("line 1: the column name '{}' is repeated", name);
      return std::nullopt;
    }
  // Written by hand: the rows are flat and ordered, and a 20 MB sheet should not become a tree.
  std::string json = "[";
  std::vector<std::string> keys;
  keys.reserve(header.size());
  // Keys are escaped once and reused for each row. The replace handler puts a substitute character
  // for invalid UTF-8, where the default would throw.
  for (const auto& name : header)
    keys.push_back(nlohmann::json(std::string(name)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  for (std::size_t l = 1; l < lines.size(); ++l) {
    const auto cells = SplitCells(lines[l]);
    // Cells beyond the header are dropped. A blank line counts as one empty cell, so it fails
    // under two or more columns.
    if (cells.size() < header.size()) {
      error = fmt::format("line {}: {} cell(s) under {} column(s)", l + 1, cells.size(), header.size());
      return std::nullopt;
    }
    json += l == 1 ? "{" : ",{";
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (c) json += ',';
      json += keys[c];
      json += ':';
      json += nlohmann::json(std::string(cells[c])).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    json += '}';
  }
  json += ']';
  return json;
}

}  // namespace Halfday::Sheet
