#pragma once
// The UI input module: drives the event system on its object from input actions instead of
// the event system's own key and pointer mapping. While it is enabled and its event system is
// the current one, it alone moves the pointer (point), presses and releases it (left click),
// scrolls (scroll wheel) and navigates (move, submit, cancel); typed text and edit keys still
// reach the selected input field through the event system.
//
// Each action is a reference that can be reassigned at any time; the new action is heard from
// the next input update on (what the old one delivered before still acts), and an empty one
// turns its part off. A new point action that already holds a position moves the pointer there
// at the next processing, before what it hears after. A click held when its action is replaced
// or the module is disabled is released. The module acts at the early stage of each frame,
// after the input poll, on what the actions delivered in order (a press and release within one
// frame both act):
//  - point: a started or performed value is the pointer's position (screen pixels, y up); a
//    position followed by another before any click or scroll is skipped (no hover on the way);
//  - left click, submit, cancel: a press (a Button action started or performed, any other
//    action at a value of at least the press point) and its release;
//  - scroll wheel: a performed non-zero value scrolls at the pointer;
//  - move: a value of at least moveDeadzone moves the selection along its larger axis (the
//    vertical one on a tie) at once, then again after moveRepeatDelay and every moveRepeatRate
//    seconds (unscaled time) while held. A move from a keyboard is left to a selected input
//    field (its arrow keys edit), a gamepad's still leaves it.
#include "engine/input/InputActionReference.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/EventInterfaces.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Engine {

class EventSystem;

class InputSystemUIInputModule final : public Component {
  HALFDAY_COMPONENT(InputSystemUIInputModule, "Engine.InputSystemUIInputModule")

 public:
  static void DescribeFields(FieldList<InputSystemUIInputModule>& f);
  InputSystemUIInputModule() = default;
  ~InputSystemUIInputModule() override;

  // The enabled module on the event system's object, or nullptr.
  static InputSystemUIInputModule* Of(const EventSystem& eventSystem);
  // The enabled event system on this object, or nullptr.
  EventSystem* GetEventSystem() const;

  // The asset the actions come from; setting it registers it with the current input system.
  // The references below may come from any asset (each keeps its own alive and registered).
  const std::shared_ptr<Input::InputActionAsset>& ActionsAsset() const { return _asset; }
  void SetActionsAsset(std::shared_ptr<Input::InputActionAsset> asset);

  const Input::InputActionReference& PointAction() const { return Slot(Part::Point).Reference; }
  const Input::InputActionReference& LeftClickAction() const { return Slot(Part::LeftClick).Reference; }
  const Input::InputActionReference& ScrollWheelAction() const { return Slot(Part::ScrollWheel).Reference; }
  const Input::InputActionReference& MoveAction() const { return Slot(Part::Move).Reference; }
  const Input::InputActionReference& SubmitAction() const { return Slot(Part::Submit).Reference; }
  const Input::InputActionReference& CancelAction() const { return Slot(Part::Cancel).Reference; }
  void SetPointAction(Input::InputActionReference action) { Assign(Part::Point, std::move(action)); }
  void SetLeftClickAction(Input::InputActionReference action) { Assign(Part::LeftClick, std::move(action)); }
  void SetScrollWheelAction(Input::InputActionReference action) { Assign(Part::ScrollWheel, std::move(action)); }
  void SetMoveAction(Input::InputActionReference action) { Assign(Part::Move, std::move(action)); }
  void SetSubmitAction(Input::InputActionReference action) { Assign(Part::Submit, std::move(action)); }
  void SetCancelAction(Input::InputActionReference action) { Assign(Part::Cancel, std::move(action)); }

  // The pointer's position as the point action last gave it.
  Vector2 PointerPosition() const { return _pointer; }

  // Acts on what the actions delivered since the last call; the frame's early stage runs it.
  void Process();

  float moveDeadzone = 0.6f;
  float moveRepeatDelay = 0.5f;
  float moveRepeatRate = 0.1f;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  enum class Part { Point, LeftClick, ScrollWheel, Move, Submit, Cancel, Count };
  struct ActionSlot {
    Input::InputActionReference Reference;
    Input::InputAction* Heard = nullptr;  // the action listened to
    int Started = 0, Performed = 0, Canceled = 0;
    bool Held = false;  // buttons: pressed as last processed
  };
  struct Delivery {
    Part Which;
    Input::ActionPhase Phase;
    Input::InputValue Value;
    Input::ActionType Type;
    std::optional<Input::DeviceKind> Device;
  };

  ActionSlot& Slot(Part part) { return _slots[static_cast<std::size_t>(part)]; }
  const ActionSlot& Slot(Part part) const { return _slots[static_cast<std::size_t>(part)]; }
  void Assign(Part part, Input::InputActionReference action);
  void Listen(Part part);
  void StopListening(Part part);
  void Heard(Part part, const Input::ActionContext& context);
  static bool Superseded(const std::vector<Delivery>& pending, std::size_t point);
  void Deliver(EventSystem* events, const Delivery& delivery);
  void Navigate(EventSystem& events, MoveDirection direction);
  void AbandonClick();

  std::shared_ptr<Input::InputActionAsset> _asset;
  std::array<ActionSlot, static_cast<std::size_t>(Part::Count)> _slots;
  std::vector<Delivery> _pending;
  Vector2 _pointer;
  std::optional<MoveDirection> _moveHeld;
  std::optional<Input::DeviceKind> _moveDevice;
  double _nextMove = 0;
  int _hook = 0;
};

}  // namespace Engine
