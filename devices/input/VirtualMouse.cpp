/*
 * Switches the player's input between a pointer state and a focus navigation state, and attaches
 * the action handlers that belong to each. Waking creates the action asset, enabling attaches
 * handlers for the stored state, and the first frame adds two system-wide hooks that watch presses
 * and action changes. Handlers, hooks and touches all change state through SetCursorState, which
 * runs the matching enter method. The handler groups are vectors of list and id pairs, where an
 * empty vector means not attached. Callbacks hold the component weakly and do nothing once it is
 * destroyed.
 */
#include "devices/input/VirtualMouse.h"

#include "devices/input/AliveRef.h"

#include "core/events/GamePlayEvents.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Screen.h"

#include <cmath>
#include <string>

namespace Halfday {

using Engine::Alive;
using Engine::Ref;
using Engine::Selectable;
using Engine::Vector2;
using Engine::Input::ActionContext;
using Engine::Input::ActionPhase;
using Engine::Input::DeviceKind;

namespace {

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

Ref<Selectable> SelectableOf(Engine::GameObject* object) {
  if (!Alive(object)) return nullptr;
  return object->GetComponent<Selectable>();
}

}  // namespace

void VirtualMouse::DescribeFields(Engine::FieldList<VirtualMouse>& f) {
  f.Add("virtualCursor", &VirtualMouse::virtualCursor)
      .Add("cursorSpeed", &VirtualMouse::cursorSpeed)
      .Add("cursorIdleDelay", &VirtualMouse::cursorIdleDelay)
      .Add("timelinePanSpeedMin", &VirtualMouse::timelinePanSpeedMin)
      .Add("timelinePanSpeedMax", &VirtualMouse::timelinePanSpeedMax)
      .Add("timelinePanAccelerationTime", &VirtualMouse::timelinePanAccelerationTime)
      .Add("timelineZoomSpeed", &VirtualMouse::timelineZoomSpeed)
      .Add("VDOSeekMultiplier", &VirtualMouse::VDOSeekMultiplier);
}

// --- lifecycle -------------------------------------------------------------------------------

void VirtualMouse::Wake() {
  // The asset is created here because OnEnable uses _input without a null check; an asset that
  // could not be read is never added to the input system.
  _input = std::make_unique<VirtualMouseInput>();
  _inputSystem = Engine::Input::InputSystem::Current();
  if (_input->Valid() && _inputSystem) _inputSystem->AddAsset(_input->Asset());
  RefreshEventSystem();
}

void VirtualMouse::OnEnable() {
  if (!_input->Valid()) return;
  _input->Enable();
  // SetCursorState would return early for an unchanged state, so the stored state's cursor and
  // handlers are set up again by hand. Detaching the other state's group first leaves just one
  // state's handlers active.
  if (_cursorState == E_CursorState::Navigate) {
    ShowSystemCursor(false);
    DetachVirtualMouseHandlers(true);
    AttachUINavHandlers();
  } else {
    ShowSystemCursor(true);
    DetachUINavHandlers();
    AttachVirtualMouseHandlers(true);
  }
  AttachDefaultHandlers();
  if (_isInTimelineControl) AttachTimelineHandlers();
  ConfigureModule();
}

void VirtualMouse::FirstFrame() {
  // An unknown density (no window, a driver that cannot tell) keeps the default speed.
  const float density = Engine::Screen::Dpi();
  const float width = Engine::Screen::Width();
  // A screen 1920 pixels wide at 96 dots per inch gives 1920 / 96 * 1.25 = 25, the same as the
  // field's default. A density of 0 makes the quotient infinite, which the next check rejects.
  const float speed = width / density * 1.25f;
  if (density > 0 && std::isfinite(speed) && speed > 0) cursorSpeed = speed;
  if (!_input->Valid()) return;
  SubscribeTimelineStreams();
  std::weak_ptr<VirtualMouse> weak = std::static_pointer_cast<VirtualMouse>(shared_from_this());
  if (Engine::Input::InputSystem* input = LiveInputSystem()) {
    input->Cursor().SetLockMode(Engine::Input::CursorLockMode::None);
    _anyPressHook = input->AnyButtonPress.Add(
        [weak](const Engine::Input::InputDevice& device, const Engine::Input::Control& control) {
          if (auto self = AliveOrNone(weak)) self->OnAnyButtonPress(device, control);
        });
    _actionChangeHook = input->ActionChange.Add([weak](const ActionContext& context) {
      if (auto self = AliveOrNone(weak)) self->OnActionChange(context);
    });
    // A gamepad that is already connected starts the scene in Navigate. This comes after the hooks
    // are added, so they are in place when the state is entered.
    if (input->FindDevice(DeviceKind::Gamepad)) SetCursorState(E_CursorState::Navigate);
  }
}

void VirtualMouse::OnDisable() {
  // The system cursor is shown again because Navigate or the software cursor may have hidden it.
  ShowSystemCursor(true);
  EndPan();
  DetachVirtualMouseHandlers(true);
  DetachUINavHandlers();
  DetachDefaultHandlers();
  DetachTimelineHandlers();
  if (_input) _input->Disable();
}

void VirtualMouse::OnDestroy() {
  // The hooks are removed only from the system they were added to; if that one is no longer
  // current, their ids mean nothing to its successor.
  if (Engine::Input::InputSystem* input = LiveInputSystem()) {
    input->AnyButtonPress.Remove(_anyPressHook);
    input->ActionChange.Remove(_actionChangeHook);
  }
  _input.reset();
}

Engine::Input::InputSystem* VirtualMouse::LiveInputSystem() const {
  // The one it woke with, while it is still attached.
  return _inputSystem && _inputSystem == Engine::Input::InputSystem::Current() ? _inputSystem : nullptr;
}

// --- states ----------------------------------------------------------------------------------

void VirtualMouse::SetCursorState(E_CursorState state) {
  if (state == _cursorState) return;
  // Stored before the enter method runs, so a request for the same state made during the entry
  // returns at once.
  _cursorState = state;
  if (state == E_CursorState::Navigate) EnterNavigate();
  else EnterCursor();
}

void VirtualMouse::EnterNavigate() {
  ShowCursors(false, false);
  // The move handlers stay attached, so _inputDelta keeps following the stick while navigating;
  // only the pointer group goes.
  DetachVirtualMouseHandlers(false);
  AttachUINavHandlers();
  ConfigureModule();
  UINav_EnsureSelection();
}

void VirtualMouse::EnterCursor() {
  Engine::Input::InputSystem* input = LiveInputSystem();
  const bool pad = input && input->FindDevice(DeviceKind::Gamepad);
  const bool software = Alive(virtualCursor);
  // The software cursor is shown only with both a gamepad and a live virtualCursor. Without either
  // one, the system cursor is shown instead, so the player always has one of the two requested.
  ShowCursors(!(pad && software), pad && software);
  DetachUINavHandlers();
  AttachVirtualMouseHandlers(true);
  ConfigureModule();
  // The focus is remembered as the last selection before it is cleared. With no live focus, the
  // earlier last selection is kept.
  if (auto current = AliveOrNone(_currentSelectedSelectable)) _lastSelectedSelectable = current;
  _currentSelectedSelectable.reset();
  if (auto events = AliveOrNone(_cachedEventSystem)) events->SetSelectedGameObject(nullptr);
}

void VirtualMouse::ShowSystemCursor(bool visible) {
  if (Engine::Input::InputSystem* input = LiveInputSystem()) input->Cursor().SetVisible(visible);
}

void VirtualMouse::ShowCursors(bool system, bool software) {
  ShowSystemCursor(system);
  if (!Alive(virtualCursor)) return;
  virtualCursor->SetEnabled(software);
  virtualCursor->Owner().SetActive(software);
}

// --- handlers --------------------------------------------------------------------------------

void VirtualMouse::Attach(std::vector<Handler>& group, Engine::ListenerList<const ActionContext&>& list,
                          void (VirtualMouse::*method)(const ActionContext&)) {
  // The stored list pointer is raw, so a group must be detached while its lists still exist. The
  // id returned by Add is what Detach later uses to remove the listener.
  std::weak_ptr<VirtualMouse> weak = std::static_pointer_cast<VirtualMouse>(shared_from_this());
  group.push_back({&list, list.Add([weak, method](const ActionContext& context) {
                     if (auto self = AliveOrNone(weak)) ((*self).*method)(context);
                   })});
}

void VirtualMouse::Detach(std::vector<Handler>& group) {
  for (Handler& h : group) h.List->Remove(h.Id);
  group.clear();
}

void VirtualMouse::AttachVirtualMouseHandlers(bool withMove) {
  if (!_input || !_input->Valid()) return;
  const auto& vm = _input->VirtualMouse();
  // The empty checks make repeated calls harmless: a second attach would otherwise run each
  // handler twice per action. Move and pointer groups are checked apart because EnterNavigate
  // drops only the latter.
  if (withMove && _moveHandlers.empty()) {
    Attach(_moveHandlers, vm.Move->Performed, &VirtualMouse::OnMove);
    Attach(_moveHandlers, vm.Move->Canceled, &VirtualMouse::OnMoveCanceled);
  }
  if (_pointerHandlers.empty()) {
    Attach(_pointerHandlers, vm.Click->Performed, &VirtualMouse::OnClick);
    Attach(_pointerHandlers, vm.Cancel->Performed, &VirtualMouse::OnCancel);
    Attach(_pointerHandlers, vm.SwitchToUINav->Performed, &VirtualMouse::OnSwitchToUINav);
    Attach(_pointerHandlers, vm.Point->Performed, &VirtualMouse::OnPoint);
  }
}

void VirtualMouse::DetachVirtualMouseHandlers(bool withMove) {
  Detach(_pointerHandlers);
  if (withMove) Detach(_moveHandlers);
}

void VirtualMouse::AttachUINavHandlers() {
  if (!_input || !_input->Valid() || !_navHandlers.empty()) return;
  const auto& nav = _input->UINav();
  Attach(_navHandlers, nav.Navigate->Performed, &VirtualMouse::OnNavigate);
  Attach(_navHandlers, nav.Submit->Performed, &VirtualMouse::OnSubmit);
  Attach(_navHandlers, nav.Cancel->Performed, &VirtualMouse::OnCancel);
}

void VirtualMouse::DetachUINavHandlers() { Detach(_navHandlers); }

void VirtualMouse::OnMove(const ActionContext& context) {
  const Vector2 value = context.Value.AsVector2();
  // A dropped value leaves the previous delta in place.
  if (Finite(value)) _inputDelta = value;
}

void VirtualMouse::OnMoveCanceled(const ActionContext&) { StickReleased(); }

void VirtualMouse::StickReleased() {
  // Letting go of the stick also ends a pan in progress and starts the wait measured by
  // cursorIdleDelay.
  _inputDelta = {};
  EndPan();
  RestartIdleCountdown();
}

void VirtualMouse::OnClick(const ActionContext&) {
  // The tap is published for every click, even when nothing is selected or the selection cannot be
  // used.
  GamePlayEvents::OnTapScreen().OnNext();
  if (auto events = AliveOrNone(_cachedEventSystem)) {
    Ref<Selectable> selected = SelectableOf(events->CurrentSelectedGameObject());
    if (!selected || !selected->IsInteractable()) return;
    Ref<Selectable> current = AliveOrNone(_currentSelectedSelectable);
    // Clicking the element already in focus must not copy it into the last selection, which would
    // lose the one before it.
    if (current == selected) return;
    if (current) _lastSelectedSelectable = current;
    _currentSelectedSelectable = selected;
  }
}

void VirtualMouse::OnCancel(const ActionContext&) { UINav_Cancel().Forget(); }

void VirtualMouse::OnSwitchToUINav(const ActionContext&) { SetCursorState(E_CursorState::Navigate); }

void VirtualMouse::OnPoint(const ActionContext& context) {
  if (!context.Device || context.Device->Kind() != DeviceKind::Touchscreen) return;
  // A point action with no finger down is not a touch, so it must not change the state.
  if (TouchCount(*context.Device) == 0) return;
  _inputDelta = {};
  // With no deadline left, a touch is not followed by the idle return to Navigate.
  CancelIdleCountdown();
  SetCursorState(E_CursorState::Cursor);
}

void VirtualMouse::OnNavigate(const ActionContext&) {
  GamePlayEvents::OnTapScreen().OnNext();
  // Focus is repaired only when the current element is gone or unusable.
  if (!IsUsable(AliveOrNone(_currentSelectedSelectable))) UINav_EnsureSelection();
}

void VirtualMouse::OnSubmit(const ActionContext&) { SubmitThenEnsureSelection().Forget(); }

Engine::Task<void> VirtualMouse::SubmitThenEnsureSelection() {
  Ref<Selectable> current = AliveOrNone(_currentSelectedSelectable);
  if (!current) {
    UINav_EnsureSelection();
    co_return;
  }
  // Only a button press leads to the later check; submitting another kind of selectable keeps the
  // focus as it is.
  if (!std::dynamic_pointer_cast<Engine::Button>(current)) co_return;
  std::weak_ptr<VirtualMouse> weak = std::static_pointer_cast<VirtualMouse>(shared_from_this());
  auto next = Engine::NextFrame();
  // The press may hide or destroy the button, so the focus is checked a frame later, through a
  // weak pointer because this component may be gone by then too.
  co_await next;
  if (auto self = AliveOrNone(weak)) self->UINav_EnsureSelection();
}

void VirtualMouse::OnAnyButtonPress(const Engine::Input::InputDevice& device, const Engine::Input::Control& control) {
  _lastPressedControl = device.Name() + "/" + control.Name;
  // Heard before the actions: a mouse press that ends navigation is taken by the UI input
  // module as the click it is (the frame update's switch would come after the module's stage).
  if (_cursorState == E_CursorState::Navigate && device.Kind() == DeviceKind::Mouse &&
      (control.Name == "leftButton" || control.Name == "rightButton"))
    SetCursorState(E_CursorState::Cursor);
}

void VirtualMouse::OnActionChange(const ActionContext& context) {
  // Other phases, such as a cancel, leave the last recorded action untouched.
  if (context.Phase != ActionPhase::Started && context.Phase != ActionPhase::Performed) return;
  _lastAction = context.Action ? context.Action->FullName() : std::string();
  _lastActionPhase = context.Phase;
  _lastActionDevice = context.Device ? context.Device->Name() : std::string();
  // Any action from a touchscreen ends navigation, including those for which OnPoint is not
  // attached.
  if (context.Device && context.Device->Kind() == DeviceKind::Touchscreen && _cursorState != E_CursorState::Cursor)
    SetCursorState(E_CursorState::Cursor);
}

// --- idle countdown --------------------------------------------------------------------------

void VirtualMouse::RestartIdleCountdown() {
  // Each call replaces a running deadline: at 10 seconds with a delay of 3 it becomes 13, and
  // another call at 12 moves it to 15.
  _idleDeadline = Engine::Runtime::Current().Time().UnscaledTime + cursorIdleDelay;
}

}  // namespace Halfday
