#pragma once
// The small CSV files authors hand the timeline and data tools: lines, fields and numbers.
// Numbers are read the same in every locale (a point as decimal mark); a non-finite or
// out-of-range value is no number.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday::Csv {

// Cut at every `separator`; an empty text gives one empty piece, a text ending with the
// separator ends with an empty piece.
std::vector<std::string> SplitAt(std::string_view text, char separator);
// Without surrounding blanks, tabs, carriage returns and line feeds.
std::string_view Trim(std::string_view text);
// One line with quotes: a quote opens or closes a quoted stretch in which commas belong to the
// field, and inside it two quotes stand for one; the quotes themselves are dropped. An open
// quote ends with the line.
std::vector<std::string> SplitQuotedLine(std::string_view line);
// A decimal number with optional sign and exponent, blanks (a carriage return too) around it.
std::optional<float> ParseFloat(std::string_view text);
// A whole number, blanks (a carriage return too) around it.
std::optional<long long> ParseWhole(std::string_view text);
// A field as RFC 4180 writes it: quoted, with its quotes doubled, when it holds a comma, a quote
// or a line break; as it stands otherwise.
std::string QuoteField(std::string_view field);

}  // namespace Halfday::Csv
