/*
 * Turns input action callbacks into pointer and navigation calls on the event system. Callbacks
 * only append to _pending; Process later takes that list and hands each entry to Deliver, which
 * updates the held state and calls the event system. Listening follows the enabled state: OnEnable
 * subscribes the slots and adds the frame hook, OnDisable undoes both and drops what is queued.
 * Assign swaps one slot's action in between.
 */
#include "engine/ui/InputSystemUIInputModule.h"

#include "engine/kernel/Runtime.h"
#include "engine/ui/ComponentLookup.h"
#include "engine/ui/EventSystem.h"

#include <cmath>

namespace Engine {

namespace {

// The strict comparison sends ties to the vertical axis: (0.7, -0.7) is Down.
MoveDirection DirectionOf(Vector2 v) {
  if (std::fabs(v.x) > std::fabs(v.y)) return v.x > 0 ? MoveDirection::Right : MoveDirection::Left;
  return v.y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

// Without a runtime the clock stands at 0, so a held move with a positive delay does not repeat.
double Now() { return Runtime::HasCurrent() ? Runtime::Current().Time().UnscaledTime : 0; }

void Register(const std::shared_ptr<Input::InputActionAsset>& asset) {
  if (Input::InputSystem* input = Input::InputSystem::Current(); input && asset) input->AddAsset(asset);
}

}  // namespace

void InputSystemUIInputModule::DescribeFields(FieldList<InputSystemUIInputModule>& f) {
  f.Add("moveDeadzone", &InputSystemUIInputModule::moveDeadzone);
  f.Add("moveRepeatDelay", &InputSystemUIInputModule::moveRepeatDelay);
  f.Add("moveRepeatRate", &InputSystemUIInputModule::moveRepeatRate);
}

// The subscribed callbacks capture this, so they must be gone before the object is.
InputSystemUIInputModule::~InputSystemUIInputModule() {
  for (std::size_t i = 0; i < _slots.size(); ++i) StopListening(static_cast<Part>(i));
}

InputSystemUIInputModule* InputSystemUIInputModule::Of(const EventSystem& eventSystem) {
  return EnabledExactComponent<InputSystemUIInputModule>(eventSystem.Owner());
}

EventSystem* InputSystemUIInputModule::GetEventSystem() const { return EnabledExactComponent<EventSystem>(Owner()); }

void InputSystemUIInputModule::SetActionsAsset(std::shared_ptr<Input::InputActionAsset> asset) {
  _asset = std::move(asset);
  Register(_asset);
}

void InputSystemUIInputModule::Assign(Part part, Input::InputActionReference action) {
  ActionSlot& slot = Slot(part);
  if (slot.Reference == action) return;
  // Must come before the reference is replaced: the old reference is what keeps the listened
  // action alive.
  StopListening(part);
  // A click pressed through the old action would otherwise stay down for good.
  if (part == Part::LeftClick) AbandonClick();
  // AbandonClick reads Held, so the flag is cleared only after it.
  slot.Held = false;
  if (part == Part::Move) _moveHeld.reset();
  slot.Reference = std::move(action);
  Register(slot.Reference.Asset());
  // A disabled module just stores the reference; OnEnable starts the listening.
  if (!IsActiveAndEnabled()) return;
  Listen(part);
  // The pointer is where the new point action last put it, not where the old one left it: a
  // click before the next move lands under the pointer.
  const Input::InputAction* point = part == Part::Point ? slot.Reference.Action() : nullptr;
  // Queued rather than applied at once, so it stays behind deliveries of the old action that have
  // not acted yet.
  if (point && point->IsPressed()) _pending.push_back({part, point->Phase(), point->Value(), point->Type(), {}});
}

void InputSystemUIInputModule::Listen(Part part) {
  ActionSlot& slot = Slot(part);
  Input::InputAction* action = slot.Reference.Action();
  // A slot that already listens is left alone, which prevents double subscription and lost
  // handles.
  if (!action || slot.Heard) return;
  slot.Heard = action;
  auto heard = [this, part](const Input::ActionContext& context) { Heard(part, context); };
  slot.Started = action->Started.Add(heard);
  slot.Performed = action->Performed.Add(heard);
  slot.Canceled = action->Canceled.Add(heard);
}

void InputSystemUIInputModule::StopListening(Part part) {
  ActionSlot& slot = Slot(part);
  if (!slot.Heard) return;
  // The reference still holds the asset, so the action is alive.
  slot.Heard->Started.Remove(slot.Started);
  slot.Heard->Performed.Remove(slot.Performed);
  slot.Heard->Canceled.Remove(slot.Canceled);
  slot.Heard = nullptr;
}

// Copies what Deliver needs, since the context is not kept until Process runs. A delivery without
// a device stays empty and so never counts as a keyboard.
void InputSystemUIInputModule::Heard(Part part, const Input::ActionContext& context) {
  std::optional<Input::DeviceKind> device;
  if (context.Device) device = context.Device->Kind();
  _pending.push_back({part, context.Phase, context.Value, context.Action->Type(), device});
}

void InputSystemUIInputModule::OnEnable() {
  for (std::size_t i = 0; i < _slots.size(); ++i) Listen(static_cast<Part>(i));
  if (Runtime::HasCurrent()) _hook = Runtime::Current().AddHook(FrameHook::Early, [this] { Process(); });
}

void InputSystemUIInputModule::OnDisable() {
  if (_hook && Runtime::HasCurrent()) Runtime::Current().RemoveHook(_hook);
  // Zero stands for no hook.
  _hook = 0;
  for (std::size_t i = 0; i < _slots.size(); ++i) StopListening(static_cast<Part>(i));
  _pending.clear();
  // Has to run before the loop that clears Held, or a pressed click would never be released.
  AbandonClick();
  for (ActionSlot& slot : _slots) slot.Held = false;
  _moveHeld.reset();
}

void InputSystemUIInputModule::AbandonClick() {
  ActionSlot& click = Slot(Part::LeftClick);
  if (!click.Held) return;
  // Cleared before the event goes out, so a handler that disables the module or reassigns the
  // action does not release twice.
  click.Held = false;
  EventSystem* events = GetEventSystem();
  if (!events || events != EventSystem::Current()) return;
  // Released, but not a click: the player never let go.
  events->Pointer(-1).eligibleForClick = false;
  events->PointerUp(-1, _pointer);
}

void InputSystemUIInputModule::Process() {
  EventSystem* events = GetEventSystem();
  // With an event system that is not current, deliveries still run to keep the pointer, buttons
  // and held direction up to date, but nothing is sent.
  if (events && events != EventSystem::Current()) events = nullptr;
  std::vector<Delivery> pending;
  // Swapped out first, so input queued by a handler waits for the next call instead of growing the
  // list being walked.
  pending.swap(_pending);
  // An event handler may disable the module (which clears what is left) or reassign actions.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    // The local list is out of OnDisable's reach, so the check is repeated for each entry.
    if (!IsActiveAndEnabled()) return;
    if (pending[i].Which == Part::Point && Superseded(pending, i)) continue;
    Deliver(events, pending[i]);
  }
  if (events && _moveHeld && Now() >= _nextMove) {
    // Counted from now, so a slow frame gives one repeat, not a burst. With the defaults, a move
    // at 2.0 s repeats at 2.5; if the next frame comes at 3.0, it moves once and waits until 3.1.
    _nextMove = Now() + moveRepeatRate;
    Navigate(*events, *_moveHeld);
  }
}

// For point A, point B, click, point C: A is skipped because B follows, B is kept for the click,
// and C is kept as the last. Moves, submits and cancels in between do not count, as they do not
// use the position.
bool InputSystemUIInputModule::Superseded(const std::vector<Delivery>& pending, std::size_t point) {
  // One pointer that many controls move: a position matters only where something acts at it.
  for (std::size_t j = point + 1; j < pending.size(); ++j) {
    if (pending[j].Which == Part::Point) return true;
    if (pending[j].Which == Part::LeftClick || pending[j].Which == Part::ScrollWheel) return false;
  }
  return false;
}

void InputSystemUIInputModule::Deliver(EventSystem* events, const Delivery& d) {
  using Input::ActionPhase;
  const bool acting = d.Phase == ActionPhase::Started || d.Phase == ActionPhase::Performed;
  switch (d.Which) {
    case Part::Point:
      if (!acting) return;
      _pointer = d.Value.AsVector2();
      if (events) events->PointerMove(-1, _pointer);
      return;
    case Part::ScrollWheel:
      if (d.Phase == ActionPhase::Performed && d.Value.Magnitude() > 0 && events) events->Scroll(_pointer, d.Value.AsVector2());
      return;
    case Part::Move: {
      std::optional<MoveDirection> direction;
      // A cancel or a value inside the dead zone leaves the direction empty, which ends the hold.
      if (acting && d.Value.Magnitude() >= moveDeadzone) direction = DirectionOf(d.Value.AsVector2());
      // A stick going from 0.7 to 0.9 to the right is still the same hold, so it neither moves
      // again nor restarts the delay.
      if (direction == _moveHeld) return;
      _moveHeld = direction;
      _moveDevice = d.Device;
      if (!direction || !events) return;
      _nextMove = Now() + moveRepeatDelay;
      Navigate(*events, *direction);
      return;
    }
    case Part::LeftClick:
    case Part::Submit:
    case Part::Cancel: {
      const bool pressed =
          acting && (d.Type == Input::ActionType::Button || d.Value.Magnitude() >= Input::DefaultPressPoint);
      ActionSlot& slot = Slot(d.Which);
      // Only changes act: Started followed by Performed is one press, and the second is dropped
      // here.
      if (pressed == slot.Held) return;
      // Stored even without an event system, so a later release is still recognised.
      slot.Held = pressed;
      if (!events) return;
      if (d.Which == Part::LeftClick) {
        if (pressed) events->PointerDown(-1, _pointer);
        else events->PointerUp(-1, _pointer);
      } else if (pressed && events->sendNavigationEvents) {
        if (d.Which == Part::Submit) events->Submit();
        else events->Cancel();
      }
      return;
    }
    case Part::Count: return;
  }
}

// The empty callback makes Execute a mere test for a text handler on the selected object. The hold
// and its timer keep running when the move is left to the field.
void InputSystemUIInputModule::Navigate(EventSystem& events, MoveDirection direction) {
  if (!events.sendNavigationEvents) return;
  // Arrow keys edit a selected text field; other devices still move away from it.
  if (_moveDevice == Input::DeviceKind::Keyboard &&
      ExecuteEvents::Execute<ITextInputHandler>(events.CurrentSelectedGameObject(), [](ITextInputHandler&) {}))
    return;
  events.Move(direction);
}

}  // namespace Engine
