/*
 * Writes each report line to a stream, wrapped in an ANSI colour and a reset only when colours are
 * on, and keeps a problem mark that nothing clears once it is set.
 */
#include "authoring/common/ToolReport.h"

namespace Halfday {

namespace {

std::string_view AnsiCode(ToolColor color) {
  switch (color) {
    case ToolColor::Green: return "\x1b[32m";
    case ToolColor::Yellow: return "\x1b[33m";
    case ToolColor::Red: return "\x1b[31m";
    case ToolColor::Cyan: return "\x1b[36m";
    case ToolColor::Gray: return "\x1b[90m";
    case ToolColor::Magenta: return "\x1b[35m";
    case ToolColor::YellowGreen: return "\x1b[92m";
    case ToolColor::White: return "\x1b[97m";
    case ToolColor::Aquamarine: return "\x1b[96m";
    case ToolColor::Plain: break;
  }
  return {};
}

}  // namespace

void ToolReport::Line(ToolColor color, std::string_view text) {
  // The mark follows the colour asked for, so a red line counts as a problem with ANSI output off
  // as well.
  if (color == ToolColor::Red) _problem = true;
  const auto code = _ansi ? AnsiCode(color) : std::string_view{};
  // Plain has an empty code even with colours on, so its text goes out without a reset.
  if (code.empty()) _out << text << '\n';
  else _out << code << text << "\x1b[0m\n";
}

void ToolReport::Warning(std::string_view text) {
  _out << "warning: " << text << '\n';
}

void ToolReport::Error(std::string_view text) {
  _problem = true;
  _out << "error: " << text << '\n';
}

}  // namespace Halfday
