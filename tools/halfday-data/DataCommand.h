#pragma once
// halfday-data VERB [options]: the data generators.
//   questions --database FILE --out FILE     the dialogue questions and answers as CSV
//   node-slots --csv FILE --template FILE    save slots into the flowchart nodes of a template
//   file-list --root DIR [--extensions LIST] [--paths] [--with-extension] [--include-hidden]
//             [--out FILE]                   the file names of a folder tree
// Results to stdout (or the --out file, replaced atomically), errors to stderr. Exit 0 clean,
// 1 when the run reported a problem, 2 on bad arguments or input (nothing written).
#include <iosfwd>
#include <string>
#include <vector>

namespace Halfday::Tools {

int RunDataTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Halfday::Tools
