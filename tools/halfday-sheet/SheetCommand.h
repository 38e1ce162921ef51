#pragma once
// halfday-sheet: one spreadsheet sheet to stdout or a file.
//   --base-url U --key K --gid G   the sheet's CSV export as JSON rows
//   --url U                        the text at U as it is
//   [--out FILE] [--timeout SECONDS] [--max-bytes N] [--verbose]
// The file is replaced only after the whole download and conversion. Errors to stderr; exit 0
// on success, 1 when the download or conversion failed, 2 on bad arguments (nothing sent).
#include <iosfwd>
#include <string>
#include <vector>

namespace Halfday::Tools {

int RunSheetTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Halfday::Tools
