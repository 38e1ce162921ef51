#pragma once
// Scripted input: action values fed on the runtime's clock, as a player would give them, from
// code or from a JSON script:
//   {"steps": [{"at": 0.5, "action": "UINav/Submit", "value": 1, "device": "Gamepad"},
//              {"at": 0.6, "action": "UINav/Submit", "value": 0, "device": "Gamepad"},
//              {"at": 1.0, "action": "VirtualMouse/Move", "value": [0, 1], "device": "Keyboard"}]}
// "at" counts seconds of unscaled time from Play; "device" is a device kind (one of each kind
// a script names is added to the input system when none is there). Each step is handed to the
// input system at the first input poll at or after its time and acts as a control of that
// device would; an action no enabled asset has is skipped with a warning.
#include "engine/input/InputSystem.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Runtime;
}

namespace Engine::Input {

struct ScriptedStep {
  double At = 0;
  std::string Action;  // "Map/Action"
  InputValue Value;
  DeviceKind Device = DeviceKind::Gamepad;
};

class ScriptedInput {
 public:
  ScriptedInput(Runtime& runtime, InputSystem& input);
  ~ScriptedInput();
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  // Steps in any order; they play by time, steps of one time in the order given.
  void Play(std::vector<ScriptedStep> steps);
  bool Finished() const { return _next >= _steps.size(); }

  // Throws Json::ReadError "<fileName>: <element>: <what>".
  static std::vector<ScriptedStep> Read(std::string_view text, std::string_view fileName);
  // The file's steps, or nullopt with error set (and logged).
  static std::optional<std::vector<ScriptedStep>> Load(const std::filesystem::path& file, std::string* error = nullptr);

 private:
  void Poll();

  Runtime& _runtime;
  InputSystem& _input;
  std::vector<ScriptedStep> _steps;
  std::size_t _next = 0;
  double _start = 0;
  int _source = 0;
};

}  // namespace Engine::Input
