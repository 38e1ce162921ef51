#pragma once
// Command lines of the authoring tools: "--name value" options and "--name" flags, each known
// in advance; anything else is a usage error.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Halfday::Tools {

struct OptionSpec {
  std::set<std::string> Values;  // options that take a value, with their "--"
  std::set<std::string> Flags;
};

class ToolArguments {
 public:
  // False with a message for an unknown option, a missing value or a stray word.
  bool Parse(const std::vector<std::string>& args, const OptionSpec& spec, std::string& error);

  bool Has(const std::string& name) const { return _values.contains(name) || _flags.contains(name); }
  std::optional<std::string> Value(const std::string& name) const;
  bool Flag(const std::string& name) const { return _flags.contains(name); }

 private:
  std::map<std::string, std::string> _values;
  std::set<std::string> _flags;
};

// A C-locale number for an option: finite, the whole text; nullopt otherwise.
std::optional<double> ParseOptionNumber(const std::string& text);

}  // namespace Halfday::Tools
