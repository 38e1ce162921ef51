/*
 * Drives the game from a parsed script by feeding input into the engine's devices and checking
 * what the scenes and the event log hold. Three callbacks carry the run: the input poll starts and
 * advances steps, the update hook settles background work once more, and the after-render callback
 * writes a requested picture. A step that spans frames is a small state machine over _phase, and
 * the screen point found in its first phase stays in _point for the later ones. A failing step
 * goes through Fail, which keeps the first error and asks the runtime to quit; the caller must
 * still return by itself.
 */
#include "app/script/ScriptRunner.h"

#include "engine/files/FileSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/PendingWork.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/PngFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/WorldCanvas.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace Halfday::Script {

namespace {

using Engine::Input::DeviceKind;

// Frame times summed on the clock drift below exact values: a wait is over within a
// microsecond of its end.
constexpr double kEpsilon = 1e-6;
// Polls between placing the pointer and pressing: phase 0 sets the position, phases 1 to 7 do
// nothing, phase 8 presses and, for a click, phase 9 releases.
constexpr int kPointerRestFrames = 8;

// The pieces are views into `path`, so its text must outlive them. "Panel/Ok" gives "Panel" and
// "Ok"; a trailing slash adds no empty piece.
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// Pooled copies carry "(Clone)"; scripts name them as their templates.
bool NameMatches(const Engine::GameObject& object, std::string_view name) {
  std::string_view own = object.Name();
  // The suffix is 7 characters long. The full name is compared too, so a script may also write
  // "Item(Clone)".
  if (own.ends_with("(Clone)")) own.remove_suffix(7);
  return own == name || object.Name() == name;
}

// The object's own name and its parents' match the path's last segments.
bool PathMatches(const Engine::GameObject& object, const std::vector<std::string_view>& parts) {
  const Engine::GameObject* at = &object;
  // Compared from the object upwards: "Panel/Ok" needs an object Ok whose direct parent is Panel,
  // whatever lies above. Running out of parents before segments is no match.
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    if (!at || !NameMatches(*at, *part)) return false;
    at = at->Parent();
  }
  return true;
}

// Parent before children, inactive objects included; the visitor has to test for activity itself.
// It is passed by reference so that one visitor collects over several roots.
template <typename Visit>
void VisitTree(Engine::GameObject& object, Visit& visit) {
  visit(object);
  for (const auto& child : object.Children()) VisitTree(*child, visit);
}

}  // namespace

ScriptRunner::ScriptRunner(Engine::Runtime& runtime, Engine::Input::InputSystem& input, Engine::UISystem& ui,
                           PlayScript script, EventLog& log, RunnerOptions options)
    : _runtime(runtime), _input(input), _ui(ui), _script(std::move(script)), _log(log), _options(std::move(options)) {
  _source = _input.Sources.Add([this] { OnInputPoll(); });
  // Again before the update stage takes up results: work started by this frame's input and
  // early stage (a click's load) then always lands in this frame.
  _updateHook = _runtime.AddHook(Engine::FrameHook::UpdateReactive, [this] { Settle(); });
  // Pixels are read after rendering, so the picture shows the frame in which the step ran. The
  // name is taken out first, which makes each request run once. A picture that cannot be written
  // is logged but does not fail the script.
  _afterRender = _ui.AddAfterRender([this] {
    if (_pendingScreenshot.empty()) return;
    std::string name = std::move(_pendingScreenshot);
    _pendingScreenshot.clear();
    std::optional<Engine::PixelImage> image;
    if (Engine::Renderer* renderer = _ui.GetRenderer()) image = renderer->ReadPixels();
    const std::filesystem::path file = _options.ScreenshotFolder / (name + ".png");
    if (!image || !Engine::Files::CreateDirectories(_options.ScreenshotFolder) || !Engine::SavePng(*image, file))
      Engine::Log::Error("Play script: the screenshot {} could not be written", file.string());
  });
}

// All three callbacks hold `this`, so they must go before the members do. The runtime, input
// system and UI therefore have to outlive the runner. Devices it added stay in the input system.
ScriptRunner::~ScriptRunner() {
  _input.Sources.Remove(_source);
  _runtime.RemoveHook(_updateHook);
  _ui.RemoveAfterRender(_afterRender);
}

void ScriptRunner::OnInputPoll() {
  if (Failed()) return;
  if (Finished()) {
    _runtime.Quit();
    return;
  }
  // Settled before the log is read or a step is played, so both see the results of finished work
  // and not a state that depends on thread timing.
  if (!Settle()) return;
  _log.LookForSaves();

  // Steps that finish at once run on within the same poll; only a step that needs more frames ends
  // it. An Expect after a Wait is thus checked in the very frame in which the wait ends.
  for (;;) {
    if (!_current) {
      if (_next >= _script.Steps.size()) {
        _runtime.Quit();
        return;
      }
      // Points into _script.Steps, so that vector must not change during the run.
      _current = &_script.Steps[_next++];
      _phase = 0;
      _stepStart = _runtime.Time().UnscaledTime;
      // A wait also takes what the step before it caused while it played.
      _lookBack = _stepMark;
      // Taken before the step's own entry is added. If the previous step began at entry 10 and the
      // log now holds 14, _lookBack becomes 10 and _stepMark 14.
      _stepMark = _log.Entries().size();
      _log.Add(EntryKind::Step, _current->Text, fmt::format("{} {}", _current->Line, _current->Text));
    }
    const bool done = Play(*_current);
    // Failure is tested apart from `done` because an Expect returns true even when it failed.
    // _current then stays set, so the run does not count as finished.
    if (Failed() || !done) return;
    _current = nullptr;
  }
}

bool ScriptRunner::Settle() {
  if (Failed() || Finished()) return false;
  const auto bound = std::chrono::milliseconds(static_cast<long long>(_options.SettleSeconds * 1000));
  if (!Engine::PendingWork::WaitIdle(bound)) {
    // Between steps there is no current one, so the next is blamed; it exists because Finished()
    // was false above.
    Fail(_current ? *_current : _script.Steps[_next],
         fmt::format("background work did not settle within {} s", _options.SettleSeconds));
    return false;
  }
  // File writes are not waited for here: a read of a file waits for its own writes.
  return true;
}

bool ScriptRunner::Play(const Step& step) {
  // The tolerance matters for sums of frame times: ten frames of 0.1 s add up to
  // 0.9999999999999999, and a wait of 1 s would otherwise take an eleventh.
  const double elapsed = _runtime.Time().UnscaledTime - _stepStart + kEpsilon;
  // Counts the polls this step has had, 0 on the first. Every call advances it, so Play must run
  // once a poll for a step.
  const int phase = _phase++;
  switch (step.Kind) {
    case StepKind::Wait:
      return elapsed >= step.Seconds;
    case StepKind::WaitEvent:
    case StepKind::WaitScreen:
      return WaitFor(step, step.Kind == StepKind::WaitEvent ? EntryKind::Event : EntryKind::Screen);
    case StepKind::Screenshot:
      // Only noted here; the after-render callback takes the picture.
      if (!_options.ScreenshotFolder.empty()) _pendingScreenshot = step.Argument;
      return true;
    case StepKind::Expect:
      Expect(step);
      return true;
    case StepKind::Click: {
      auto& mouse = Device(DeviceKind::Mouse);
      if (phase == 0) {
        // Looked up in the first phase only. The press goes to the point found then, even if the
        // object moves or is destroyed during the rest.
        Engine::GameObject* target = Target(step, true);
        if (!target) return false;
        if (!PointAt(step, *target)) return false;
        _input.SetVector(mouse, "position", _point);
        return false;
      }
      // The pointer rests before the press, as a player's hand would: the scene's virtual
      // mouse takes up pointer moves only every few frames.
      if (phase < kPointerRestFrames) return false;
      _input.SetButton(mouse, "leftButton", phase == kPointerRestFrames);
      return phase > kPointerRestFrames;
    }
    case StepKind::Drag: {
      // Pressed where it starts after the pointer's rest, then one equal move a frame with the
      // mouse's delta, released on the frame after the last move.
      auto& mouse = Device(DeviceKind::Mouse);
      if (phase == 0) {
        _point = {step.X, step.Y};
        _input.SetVector(mouse, "position", _point);
        return false;
      }
      if (phase < kPointerRestFrames) return false;
      if (phase == kPointerRestFrames) {
        _input.SetButton(mouse, "leftButton", true);
        return false;
      }
      // With DX 100 and 4 frames, phases 9 to 12 each move 25 pixels and phase 13 releases. With 0
      // frames phase 9 releases at once, so the division below is never reached with a zero count.
      const int move = phase - kPointerRestFrames;
      if (move > step.Frames) {
        _input.SetButton(mouse, "leftButton", false);
        return true;
      }
      const Engine::Vector2 delta{step.DX / float(step.Frames), step.DY / float(step.Frames)};
      _point = {_point.x + delta.x, _point.y + delta.y};
      _input.SetVector(mouse, "position", _point);
      _input.SetVector(mouse, "delta", delta);
      return false;
    }
    case StepKind::Touch: {
      auto& touch = Device(DeviceKind::Touchscreen);
      if (phase == 0) {
        Engine::GameObject* target = Target(step, true);
        if (!target) return false;
        if (!PointAt(step, *target)) return false;
      }
      // Down in phase 0 and up in phase 1 at the same point; a finger needs no rest beforehand.
      _input.SetTouch(touch, 0, phase == 0, _point);
      return phase == 1;
    }
    case StepKind::Pad: {
      // Selected for navigation, and under the pointer for the pad's cursor state.
      auto& pad = Device(DeviceKind::Gamepad);
      if (phase == 0) {
        Engine::GameObject* target = Target(step, true);
        if (!target) return false;
        Engine::EventSystem* events = Engine::EventSystem::Current();
        if (!events) {
          Fail(step, "there is no event system to select it in");
          return false;
        }
        events->SetSelectedGameObject(target);
        if (!PointAt(step, *target)) return false;
        _input.SetVector(Device(DeviceKind::Mouse), "position", _point);
        return false;
      }
      // The same rest as for a click, since the mouse position was set in phase 0 as well.
      if (phase < kPointerRestFrames) return false;
      _input.SetButton(pad, "buttonSouth", phase == kPointerRestFrames);
      return phase > kPointerRestFrames;
    }
    case StepKind::Key:
    case StepKind::Button: {
      auto& device = Device(step.Kind == StepKind::Key ? DeviceKind::Keyboard : DeviceKind::Gamepad);
      // The control name comes from the script and can only be checked against the device itself,
      // so a wrong one fails here, before anything is pressed.
      if (phase == 0 && device.FindControl(step.Argument) < 0) {
        Fail(step, fmt::format("the {} has no control \"{}\"", Engine::Input::DeviceKindName(device.Kind()),
                               step.Argument));
        return false;
      }
      _input.SetButton(device, step.Argument, phase == 0);
      return phase == 1;
    }
  }
  return true;
}

// Takes the first matching entry not yet used by an earlier wait, looking back to the start of the
// previous step. It is asked again each poll until an entry matches or the limit has passed.
bool ScriptRunner::WaitFor(const Step& step, EntryKind kind) {
  const auto& entries = _log.Entries();
  auto valueMatches = [&](const Entry& entry) {
    // The log may hold the value bare or in quotes: a step value of Ok accepts both Ok and "Ok".
    return step.Value.empty() || entry.Detail == step.Value || entry.Detail == "\"" + step.Value + "\"";
  };
  for (std::size_t i = std::max(_waitMark, _lookBack); i < entries.size(); ++i)
    if (entries[i].Kind == kind && entries[i].Name == step.Argument && valueMatches(entries[i])) {
      // Everything up to the match is used up, so two waits for the same event need two entries.
      // Waits must also follow the log's order: after taking entry 15, a later wait cannot find
      // entry 14.
      _waitMark = i + 1;
      return true;
    }
  // Checked after the search, so an entry that arrives in the last frame still counts.
  const double elapsed = _runtime.Time().UnscaledTime - _stepStart;
  if (elapsed > step.Seconds + kEpsilon)
    Fail(step, fmt::format("no {} {}{} within {} s", kind == EntryKind::Event ? "event" : "screen", step.Argument,
                           step.Value.empty() ? "" : " " + step.Value, step.Seconds));
  return false;
}

// Searches the keep-alive scene and all loaded scenes. Inactive matches are only counted, to tell
// a hidden object from a misspelt path in the message.
Engine::GameObject* ScriptRunner::Target(const Step& step, bool needsRectangle, bool needsInteractable) {
  const std::vector<std::string_view> parts = Segments(step.Argument);
  std::vector<Engine::GameObject*> active;
  int inactive = 0;
  auto visit = [&](Engine::GameObject& object) {
    if (!PathMatches(object, parts)) return;
    if (object.ActiveInHierarchy()) active.push_back(&object);
    else ++inactive;
  };
  auto& scenes = _runtime.Scenes();
  for (const auto& root : scenes.KeepAliveScene().RootObjects()) VisitTree(*root, visit);
  for (const auto& handle : scenes.LoadedScenes())
    if (Engine::Scene* scene = handle.Get())
      for (const auto& root : scene->RootObjects()) VisitTree(*root, visit);

  if (active.empty()) {
    Fail(step, inactive > 0 ? fmt::format("the target {} is inactive", step.Argument)
                            : fmt::format("there is no object {}", step.Argument));
    return nullptr;
  }
  // Several matches fail the step instead of taking the first, which would make the result depend
  // on the order of the tree.
  if (active.size() > 1) {
    Fail(step, fmt::format("{} active objects are named {}; name their parents too", active.size(), step.Argument));
    return nullptr;
  }
  Engine::GameObject* target = active.front();
  // An object without a Selectable passes. Expect turns this test off, as it has to look at locked
  // objects too.
  if (auto selectable = target->GetComponent<Engine::Selectable>();
      needsInteractable && selectable && !selectable->IsInteractable()) {
    Fail(step, fmt::format("the target {} is not interactable", step.Argument));
    return nullptr;
  }
  // ScreenPoint uses the RectTransform without testing it, so steps that point at their target
  // must ask for this check.
  if (needsRectangle && !target->GetComponent<Engine::RectTransform>()) {
    Fail(step, fmt::format("the target {} has no rectangle on the screen", step.Argument));
    return nullptr;
  }
  return target;
}

void ScriptRunner::Expect(const Step& step) {
  // Shown: active, and its own graphic (if any) enabled.
  auto shown = [](Engine::GameObject& object) {
    auto graphic = object.GetComponent<Engine::Graphic>();
    return object.ActiveInHierarchy() && (!graphic || graphic->Enabled());
  };
  // Handled apart from Target, which refuses inactive objects and several matches. Here every
  // match must be hidden, and no match at all is a failure, so a misspelt path cannot pass as
  // hidden.
  if (step.Value == "hidden") {
    const std::vector<std::string_view> parts = Segments(step.Argument);
    int matches = 0;
    bool anyShown = false;
    auto visit = [&](Engine::GameObject& object) {
      if (!PathMatches(object, parts)) return;
      ++matches;
      anyShown = anyShown || shown(object);
    };
    auto& scenes = _runtime.Scenes();
    for (const auto& root : scenes.KeepAliveScene().RootObjects()) VisitTree(*root, visit);
    for (const auto& handle : scenes.LoadedScenes())
      if (Engine::Scene* scene = handle.Get())
        for (const auto& root : scene->RootObjects()) VisitTree(*root, visit);
    if (matches == 0) Fail(step, fmt::format("there is no object {}", step.Argument));
    else if (anyShown) Fail(step, fmt::format("the target {} is shown", step.Argument));
    return;
  }
  Engine::GameObject* target = Target(step, false, false);
  if (!target) return;
  if (step.Value == "shown") {
    if (!shown(*target)) Fail(step, fmt::format("the target {} is hidden", step.Argument));
  } else if (step.Value == "locked") {
    auto selectable = target->GetComponent<Engine::Selectable>();
    // An object without a Selectable cannot be locked, so it fails the check.
    if (!selectable || selectable->IsInteractable())
      Fail(step, fmt::format("the target {} is not locked", step.Argument));
  } else {
    // Any other value is treated as a text check. The object's own text comes first, then one
    // found among its children, as for a button with a label; the comparison is exact.
    auto text = target->GetComponent<Engine::Text>();
    if (!text) text = target->GetComponentInChildren<Engine::Text>(false);
    if (!text) Fail(step, fmt::format("the target {} has no text", step.Argument));
    else if (text->GetText() != step.Expected)
      Fail(step, fmt::format("the target {} shows \"{}\"", step.Argument, text->GetText()));
  }
}

std::optional<Engine::Vector2> ScriptRunner::ScreenPoint(Engine::GameObject& target) {
  // A graphic on a world canvas is where its camera shows its rectangle's centre.
  auto graphic = target.GetComponent<Engine::Graphic>();
  Engine::Canvas* canvas = graphic ? graphic->GetCanvas() : nullptr;
  if (Engine::Camera* camera = canvas ? canvas->RootCanvas().ProjectingCamera() : nullptr) {
    const Engine::Vector2 centre = target.GetComponent<Engine::RectTransform>()->GetRect().Center();
    auto screen = camera->WorldToScreenPoint(Engine::WorldCanvasMatrix(*graphic).ApplyPoint({centre.x, centre.y, 0}));
    if (!screen) return std::nullopt;
    return Engine::Vector2{screen->x, screen->y};
  }
  // Input positions and the UI's world corners are both screen pixels, y up.
  const auto corners = target.GetComponent<Engine::RectTransform>()->GetWorldCorners();
  // Corners 0 and 2 are diagonal, so their mean is the centre: (100, 50) and (300, 110) give (200,
  // 80).
  return Engine::Vector2{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

bool ScriptRunner::PointAt(const Step& step, Engine::GameObject& target) {
  auto point = ScreenPoint(target);
  if (!point) {
    Fail(step, fmt::format("the target {} is behind the camera", step.Argument));
    return false;
  }
  _point = *point;
  return true;
}

// A device already present is used first; one is added only when a step needs a kind that is
// missing.
Engine::Input::InputDevice& ScriptRunner::Device(DeviceKind kind) {
  if (auto* device = _input.FindDevice(kind)) return *device;
  return _input.AddDevice(kind, "Play script");
}

void ScriptRunner::Fail(const Step& step, const std::string& what) {
  // The first failure wins, so one that follows from it cannot replace the message. The format
  // below never yields an empty string, which Failed() relies on.
  if (Failed()) return;
  _error = fmt::format("{}: {}: {}", _script.Where(step), step.Text, what);
  _log.Add(EntryKind::Failure, step.Text, _error);
  Engine::Log::Error("Play script: {}", _error);
  _runtime.Quit();
}

void ScriptRunner::OnRunEnded() {
  if (Failed() || Finished()) return;
  // Without a current step _next is a valid index, because a finished run has already returned.
  const Step& at = _current ? *_current : _script.Steps[_next];
  Fail(at, "the game stopped before this step was done");
}

}  // namespace Halfday::Script
