#pragma once
// Where an authoring tool's lines go: one line each, in the colour its tool gives it (ANSI
// colour codes only when asked, for a terminal). A red line or an error line marks the run as
// having a problem, and so does a summary with issues (MarkProblem), which is what a command
// line tool's exit code reports.
#include <ostream>
#include <string>
#include <string_view>

namespace Halfday {

enum class ToolColor { Plain, Green, Yellow, Red, Cyan, Gray, Magenta, YellowGreen, White, Aquamarine };

class ToolReport {
 public:
  explicit ToolReport(std::ostream& out, bool ansiColors = false) : _out(out), _ansi(ansiColors) {}

  void Line(ToolColor color, std::string_view text);
  void Log(std::string_view text) { Line(ToolColor::Plain, text); }
  void Warning(std::string_view text);
  void Error(std::string_view text);
  void MarkProblem() { _problem = true; }

  bool HadProblem() const { return _problem; }

 private:
  std::ostream& _out;
  bool _ansi;
  bool _problem = false;
};

}  // namespace Halfday
