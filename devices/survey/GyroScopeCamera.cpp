/*
 * Gathers look input into _rotation and _touchDelta and turns the camera by them once a frame.
 * Input handlers write these fields when an action fires; Update checks MayLook, lets the debug
 * pointer replace the touch delta when that is switched on, and passes both fields with the
 * camera's present angles to LookAroundAngles. ObserveDebugSwitches decides when touch is attached
 * or detached during play, by comparing the debug switches with the values it last saw.
 */
#include "devices/survey/GyroScopeCamera.h"

#include "core/events/GamePlayEvents.h"
#include "core/utils/Depug.h"
#include "devices/settings/GameSettings.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "story/state/DialogueVariableManager.h"
#include "story/state/GameState.h"

#include <algorithm>
#include <cctype>

namespace Halfday {

namespace {

Engine::Input::InputSystem* Input() { return Engine::Input::InputSystem::Current(); }

bool HasDevice(Engine::Input::DeviceKind kind) {
  auto* input = Input();
  return input && input->FindDevice(kind);
}

bool Finite(Engine::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Engine::Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

void GyroScopeCamera::FirstFrame() {
  // A gyroscope present when the look-around starts is the one it follows; without one nothing
  // is attached, whatever the binding.
  if (auto* action = _rotationInput.Action(); action && HasDevice(Engine::Input::DeviceKind::Gyroscope)) {
    _rotationInput.Enable();
    action->Performed.Add([this](const Engine::Input::ActionContext& c) {
      const Engine::Vector3 value = c.Value.AsVector3();
      if (!Finite(value)) return;
      // The switch is read with each reading, so after the gyroscope is turned off the next
      // reading zeroes the rotation instead of leaving the old one.
      _rotation = GameSettings::Instance()->DeviceSetting.EnableGyroscope ? value : Engine::Vector3{};
    });
    // The Part keeps the last reading here, which would turn the view on for ever.
    action->Canceled.Add([this](const Engine::Input::ActionContext&) { _rotation = {}; });
    _gyroscopeAttached = true;
  }
  GamePlayEvents::OnGyroScopeCameraLock().Subscribe([this](bool lock) { _lock = lock; }).AddTo(*this);
  FindVirtualMouse();
  FindVirtualMouseClick();
  ObserveDebugSwitches();
}

void GyroScopeCamera::OnDestroy() {
  DetachTouch();
  _touchDeltaInput.Disable();
  _rotationInput.Disable();
}

void GyroScopeCamera::FindVirtualMouse() {
  _virtualMouse = Engine::Runtime::Current().Scenes().FindFirst<VirtualMouse>();
}

void GyroScopeCamera::FindVirtualMouseClick() {
  // Cleared before the search, so that an early return leaves no pointer into an asset that was
  // let go.
  _virtualMouseClick = nullptr;
  _virtualMouseClickAsset.reset();
  auto* events = Engine::EventSystem::Current();
  if (!events) return;
  auto module = events->Owner().GetComponent<Engine::InputSystemUIInputModule>();
  if (!module || !module->ActionsAsset()) return;
  _virtualMouseClickAsset = module->ActionsAsset();
  _virtualMouseClick = _virtualMouseClickAsset->FindAction("VirtualMouse/Click");
}

void GyroScopeCamera::AttachTouch() {
  auto* action = _touchDeltaInput.Action();
  if (!action) return;
  _touchDeltaInput.Enable();
  // Handlers already in the list are still attached; adding them again would run each twice and
  // break the count of two that DetachTouch expects.
  if (!_touchHandlers.empty()) return;
  _touchHandlers.push_back(action->Performed.Add([this](const Engine::Input::ActionContext& c) {
    const Engine::Vector2 value = c.Value.AsVector2();
    if (!Finite(value)) return;
    _touchDelta = GameSettings::Instance()->DeviceSetting.EnableTouchInput ? value : Engine::Vector2{};
  }));
  // Update applies _touchDelta every frame, so without this reset the last movement would go on
  // turning the view after the finger lifts.
  _touchHandlers.push_back(action->Canceled.Add([this](const Engine::Input::ActionContext&) { _touchDelta = {}; }));
}

void GyroScopeCamera::DetachTouch() {
  // The indices follow the order in which AttachTouch adds the handlers: performed first, canceled
  // second. With nothing attached the list is empty and no handler is removed.
  if (auto* action = _touchDeltaInput.Action(); action && _touchHandlers.size() == 2) {
    action->Performed.Remove(_touchHandlers[0]);
    action->Canceled.Remove(_touchHandlers[1]);
  }
  _touchHandlers.clear();
}

void GyroScopeCamera::ObserveDebugSwitches() {
  // _seenDebugMode starts empty, so the first call counts as a change and, outside debug mode,
  // attaches touch.
  if (_seenDebugMode != _debugMode) {
    _seenDebugMode = _debugMode;
    // Forgetting the touch switch makes it apply afresh on entering debug mode, even if its value
    // is the same as last time.
    _seenDebugTouchInput.reset();
    if (!_debugMode) AttachTouch();
    else Depug::LogColor("EnableDebugTouchInputSubscription ", LogColors::White);
  }
  if (!_debugMode || _seenDebugTouchInput == _debugTouchInput) return;
  _seenDebugTouchInput = _debugTouchInput;
  Depug::LogColor(std::string("debugTouchInputActive ") + (_debugTouchInput ? "True" : "False"), LogColors::White);
  if (_debugTouchInput) {
    Depug::LogColor("EnableTouchInputObservable ", LogColors::White);
    AttachTouch();
  } else {
    Depug::LogColor("DisableTouchInputObservable ", LogColors::White);
    DetachTouch();
    _touchDeltaInput.Disable();
  }
}

// Looking needs a clip name that contains "survey" in any letter case, so "SurveyVR" passes. A
// missing game state counts as having no active states.
bool GyroScopeCamera::MayLook() const {
  // Before the dialogue system is up there is no Clip (and the store would warn each frame).
  if (_lock || !Engine::Alive(_camera) || !Engine::DialogueManager::HasInstance()) return false;
  std::string clip = DialogueVariableManager::Instance()->GetClipname();
  // tolower is undefined for negative values other than EOF, so the unsigned char parameter keeps
  // bytes above 127 in range.
  std::transform(clip.begin(), clip.end(), clip.begin(), [](unsigned char c) { return std::tolower(c); });
  if (clip.find("survey") == std::string::npos) return false;
  auto state = GamePlayManager::Instance()->GameState;
  return !state || state->ActiveStates.empty();
}

// Overwrites what the touch handlers stored. With a gamepad the delta comes from the virtual
// mouse: its own movement while the click is held, its pan otherwise. Without one it comes from
// the touchscreen, and stays zero unless the press value reaches the press point.
void GyroScopeCamera::DebugPointerStep() {
  if (HasDevice(Engine::Input::DeviceKind::Gamepad)) {
    if (!Engine::Alive(_virtualMouse)) return;
    const bool clicked = _virtualMouseClick && _virtualMouseClick->IsPressed();
    _touchDelta = clicked ? _virtualMouse->DeltaPosition() : _virtualMouse->vrPanDelta;
    return;
  }
  _touchDelta = {};
  auto* input = Input();
  auto* touch = input ? input->FindDevice(Engine::Input::DeviceKind::Touchscreen) : nullptr;
  if (!touch) return;
  auto control = [&](const char* name) {
    return touch->ControlAt(static_cast<std::size_t>(touch->FindControl(name))).Value;
  };
  if (control("press").x >= Engine::Input::DefaultPressPoint) _touchDelta = control("delta").AsVector2();
}

void GyroScopeCamera::Update() {
  // Runs ahead of the look check, so a changed debug switch takes effect even while looking is not
  // allowed.
  ObserveDebugSwitches();
  if (!MayLook()) return;
  if (HasDevice(Engine::Input::DeviceKind::Gamepad)) {
    // The virtual mouse and its click action may appear after the start, so they are searched for
    // again while missing, before the debug step below uses them.
    if (!Engine::Alive(_virtualMouse)) FindVirtualMouse();
    if (!_virtualMouseClick || _virtualMouseClick->Name().empty()) FindVirtualMouseClick();
  }
  if (_debugMode && _debugMouseInput) DebugPointerStep();
  const float dt = static_cast<float>(Engine::Runtime::Current().Time().DeltaTime);
  // The turn starts from the camera's present angles, not from the last result, so a rotation set
  // elsewhere is carried on from rather than undone.
  _newQuaternion = LookAroundAngles(_camera->EulerAngles(), dt, _speed, _touchDelta, _rotation,
                                    {_xMinLimit, _xMaxLimit, _yMinLimit, _yMaxLimit});
  currentX = _newQuaternion.x;
  currentY = _newQuaternion.y;
  _camera->SetEulerAngles(_newQuaternion);
}

}  // namespace Halfday
