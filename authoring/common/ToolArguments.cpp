/*
 * Sorts a command line into valued options and flags by exact match against an OptionSpec,
 * stopping at the first word it cannot place, and reads an option's text as a finite number.
 */
#include "authoring/common/ToolArguments.h"

#include <charconv>
#include <cmath>

namespace Halfday::Tools {

bool ToolArguments::Parse(const std::vector<std::string>& args, const OptionSpec& spec, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (spec.Flags.contains(arg)) {
      _flags.insert(arg);
    } else if (spec.Values.contains(arg)) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      // The increment consumes the value, so it is not itself matched as an option. A repeated
      // option keeps its last value.
      _values[arg] = args[++i];
    } else {
      error = (arg.starts_with("-") ? "unknown option " : "unexpected argument ") + arg;
      return false;
    }
  }
  return true;
}

std::optional<std::string> ToolArguments::Value(const std::string& name) const {
  auto it = _values.find(name);
  if (it == _values.end()) return std::nullopt;
  return it->second;
}

std::optional<double> ParseOptionNumber(const std::string& text) {
  double value = 0;
  const char* begin = text.data();
  // from_chars takes a leading minus but no plus, so one plus is stepped over: "+1.5" gives 1.5.
  if (!text.empty() && text.front() == '+') ++begin;
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  // The end check refuses trailing text such as "5s"; isfinite refuses "inf" and "nan", which
  // from_chars parses.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace Halfday::Tools
