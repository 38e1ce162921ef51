#pragma once
// An invalid argument, with the name of the parameter it came through.
#include <stdexcept>
#include <string>

namespace Halfday {

class ArgumentException : public std::invalid_argument {
 public:
  ArgumentException(const std::string& message, std::string paramName = {})
      : std::invalid_argument(message), _paramName(std::move(paramName)) {}
  const std::string& ParamName() const { return _paramName; }

 private:
  std::string _paramName;
};

}  // namespace Halfday
