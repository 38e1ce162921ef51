#pragma once
// Control paths: "<Layout>/control/part", "*/control", "*/{Usage}", with `*` matching any run
// of characters inside one part ("<Touchscreen>/touch*/position"). Matching ignores case.
#include "engine/input/InputDevice.h"

#include <optional>
#include <string>
#include <string_view>

namespace Engine::Input {

class ControlPath {
 public:
  // The path, or nullopt when it is not one ("<Gamepad", "", "Gamepad/x"); error says why.
  static std::optional<ControlPath> Parse(std::string_view text, std::string* error = nullptr);

  bool MatchesDevice(const InputDevice& device) const;
  bool Matches(const InputDevice& device, const Control& control) const;
  const std::string& Text() const { return _text; }

 private:
  std::string _text;
  std::string _layout;   // empty for "*"
  std::string _usage;    // set for "{Usage}"
  std::string _control;  // the glob below the device
};

// Glob match with `*`, ignoring case.
bool GlobMatch(std::string_view pattern, std::string_view text);

}  // namespace Engine::Input
