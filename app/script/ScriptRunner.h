#pragma once
// Plays a play script on the runtime's virtual clock, a step at a time from the input poll of
// each frame. At the input poll and again before the update stage, each frame waits until the
// work it takes up has settled (worker jobs, HTTP requests, video decodes; a file's writes are
// waited for by its reads), so the frames, and so the log, are the same on any machine. A failed wait, or a target that is missing, inactive or not
// interactable, stops the run naming the script line.
#include "app/script/EventLog.h"
#include "app/script/PlayScript.h"
#include "engine/kernel/Math.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Engine {
class Runtime;
class UISystem;
class GameObject;
namespace Input {
class InputSystem;
class InputDevice;
enum class DeviceKind;
}  // namespace Input
}  // namespace Engine

namespace Halfday::Script {

struct RunnerOptions {
  std::filesystem::path ScreenshotFolder;  // empty: screenshot steps do nothing
  double SettleSeconds = 120;               // the longest wait for background work, wall time
};

class ScriptRunner {
 public:
  // The input system and UI are the backend's; the runner adds the devices it plays on.
  ScriptRunner(Engine::Runtime& runtime, Engine::Input::InputSystem& input, Engine::UISystem& ui, PlayScript script,
               EventLog& log, RunnerOptions options = {});
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  bool Finished() const { return _next >= _script.Steps.size() && !_current; }
  bool Failed() const { return !_error.empty(); }
  // "<file>:<line>: <step>: <what went wrong>"
  const std::string& Error() const { return _error; }
  // Call when the frame loop has ended: a script cut short fails at the step it was on.
  void OnRunEnded();

 private:
  void OnInputPoll();
  // Waits for the pending background work; false when the run is over or failed meanwhile.
  bool Settle();
  // False while the step needs more frames.
  bool Play(const Step& step);
  bool WaitFor(const Step& step, EntryKind kind);
  // The one active object the path names, or nullptr after failing the step.
  Engine::GameObject* Target(const Step& step, bool needsRectangle, bool needsInteractable = true);
  void Expect(const Step& step);
  // The centre of its rectangle.
  // The screen point of the object's centre; nullopt for one behind its world canvas's camera.
  static std::optional<Engine::Vector2> ScreenPoint(Engine::GameObject& target);
  // _point at the target, or the step failed.
  bool PointAt(const Step& step, Engine::GameObject& target);
  Engine::Input::InputDevice& Device(Engine::Input::DeviceKind kind);
  void Fail(const Step& step, const std::string& what);
  void TakeScreenshot(const Step& step);

  Engine::Runtime& _runtime;
  Engine::Input::InputSystem& _input;
  Engine::UISystem& _ui;
  PlayScript _script;
  EventLog& _log;
  RunnerOptions _options;
  int _source = 0;
  int _updateHook = 0;
  int _afterRender = 0;

  std::size_t _next = 0;
  const Step* _current = nullptr;
  int _phase = 0;
  double _stepStart = 0;
  Engine::Vector2 _point;  // where the pointer or finger of the step is
  std::size_t _waitMark = 0;   // after the entry the last conditional wait took
  std::size_t _stepMark = 0;   // where the current step's entries begin
  std::size_t _lookBack = 0;   // where the previous step's entries begin
  std::string _pendingScreenshot;
  std::string _error;
};

}  // namespace Halfday::Script
