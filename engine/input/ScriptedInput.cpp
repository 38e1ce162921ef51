/*
 * Plays timed action values into the input system. Load and Read turn a JSON script into checked
 * steps, and Play sorts them, notes the start time and adds missing devices. Poll then runs as one
 * of the input system's sources and injects the steps that are due, with _next marking the first
 * one not yet handled. The runtime and input system are held by reference, so both must outlive
 * this object.
 */
#include "engine/input/ScriptedInput.h"

#include "engine/files/FileSystem.h"
#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>

namespace Engine::Input {

ScriptedInput::ScriptedInput(Runtime& runtime, InputSystem& input) : _runtime(runtime), _input(input) {
  _source = _input.Sources.Add([this] { Poll(); });
}

// The source captures this, so leaving it would make Update call a destroyed object.
ScriptedInput::~ScriptedInput() { _input.Sources.Remove(_source); }

void ScriptedInput::Play(std::vector<ScriptedStep> steps) {
  // A press and a release given for the same time must not swap, or the action would end up held.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const ScriptedStep& a, const ScriptedStep& b) { return a.At < b.At; });
  _steps = std::move(steps);
  _next = 0;
  _start = _runtime.Time().UnscaledTime;
  for (const ScriptedStep& step : _steps)
    if (!_input.FindDevice(step.Device)) _input.AddDevice(step.Device);
}

void ScriptedInput::Poll() {
  // Frame times summed on the clock drift below exact values (ten frames of 0.1 make
  // 0.9999999): a step is due within a microsecond of its time.
  const double now = _runtime.Time().UnscaledTime - _start + 1e-6;
  // One poll takes every step that is due: if the clock goes from 0.4 to 0.7, steps at 0.5 and 0.6
  // are both injected, in order. A skipped step also advances _next and is not tried again.
  for (; _next < _steps.size() && _steps[_next].At <= now; ++_next) {
    const ScriptedStep& step = _steps[_next];
    // Looked up when the step is due, so the asset may be added after Play.
    InputAction* action = _input.FindAction(step.Action);
    if (!action) {
      Log::Warning("Scripted input: no action \"{}\" at {}s; step skipped", step.Action, step.At);
      continue;
    }
    _input.Inject(*action, step.Value, step.Device);
  }
}

namespace {

DeviceKind ReadDevice(const Json::Cursor& step) {
  Json::Cursor device = step.Member("device");
  const std::string& name = device.StringRef();
  for (DeviceKind kind :
       {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::Touchscreen, DeviceKind::Gamepad, DeviceKind::Joystick})
    if (DeviceKindName(kind) == name) return kind;
  device.Fail("unknown device \"" + name + "\" (Keyboard, Mouse, Touchscreen, Gamepad or Joystick)");
}

InputValue ReadValue(const Json::Cursor& step) {
  Json::Cursor value = step.Member("value");
  if (value.IsArray()) {
    // Checked before the loop below, which writes into an array of two.
    if (value.Size() != 2) value.Fail("expected a number or a list of two numbers");
    float xy[2] = {0, 0};
    int i = 0;
    for (auto element : value.Elements()) xy[i++] = element.AsFloat<float>();
    return {xy[0], xy[1], ControlKind::Vector2};
  }
  if (value.Value().is_boolean()) return {value.AsBool() ? 1.0f : 0.0f, 0};
  return {value.AsFloat<float>(), 0, ControlKind::Axis};
}

}  // namespace

std::vector<ScriptedStep> ScriptedInput::Read(std::string_view text, std::string_view fileName) {
  // Parse gets the file name itself and stands outside the try, whose handler puts that name
  // before the message.
  nlohmann::json document = Json::Parse(text, fileName);
  try {
    return Json::Checked([&] {
      Json::Cursor root(document);
      root.ExpectObject();
      std::vector<ScriptedStep> steps;
      Json::Cursor list = root.Member("steps");
      for (auto at : list.Elements()) {
        ScriptedStep step;
        Json::Cursor time = at.Member("at");
        step.At = time.AsFloat<double>();
        if (step.At < 0) time.Fail("must not be negative");
        step.Action = at.String("action");
        if (step.Action.find('/') == std::string::npos) {
          Json::Cursor action = at.Member("action");
          action.Fail("expected \"Map/Action\"");
        }
        step.Value = ReadValue(at);
        step.Device = ReadDevice(at);
        steps.push_back(std::move(step));
      }
      return steps;
    });
  } catch (const Json::ReadError& e) {
    throw Json::ReadError(std::string(fileName) + ": " + e.what());
  }
}

// A failed read and a failed parse both leave their message in failure and share the exit below.
std::optional<std::vector<ScriptedStep>> ScriptedInput::Load(const std::filesystem::path& file, std::string* error) {
  std::string text, failure;
  if (Files::ReadText(file, text, &failure)) {
    try {
      return Read(text, file.string());
    } catch (const Json::ReadError& e) {
      failure = e.what();
    }
  }
  Log::Error("Scripted input: {}", failure);
  if (error) *error = failure;
  return std::nullopt;
}

}  // namespace Engine::Input
