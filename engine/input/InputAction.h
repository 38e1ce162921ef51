#pragma once
// Actions, action maps and action assets. An action is bound to controls by path or by a
// composite of parts; the input system (InputSystem.h) moves its phase as controls change:
//  - Button: started and performed when its strongest control reaches the press point,
//    canceled when it falls below it;
//  - Value: started and performed on the first actuation, performed on each change, canceled
//    when no control is actuated; it follows the control changed last;
//  - PassThrough: performed on every change of a bound control, never started.
// Binding groups are kept but never restrict devices (assets define no control schemes).
#include "engine/input/ControlPath.h"
#include "engine/input/InputDevice.h"
#include "engine/kernel/ListenerList.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Input {

enum class ActionType { Button, Value, PassThrough };
enum class ActionPhase { Disabled, Waiting, Started, Performed, Canceled };
std::string_view ActionPhaseName(ActionPhase phase);

struct Processor {
  enum class Kind { StickDeadzone, InvertVector2, Invert, ScaleVector2 } Which = Kind::Invert;
  float Min = 0.125f, Max = 0.925f;  // StickDeadzone: radial bounds
  float ScaleX = 1, ScaleY = 1;      // ScaleVector2: a stick's -1..1 to pixels, say
  bool InvertX = true, InvertY = true;
  InputValue Apply(InputValue value) const;
};

struct PressInteraction {
  float PressPoint = DefaultPressPoint;
};

enum class CompositeKind { None, Axis1D, Vector2D, OneModifier };

// A bound control: a device and its control's index.
struct BoundControl {
  const InputDevice* Device = nullptr;
  int Index = -1;
};

struct InputBinding {
  std::string Name;
  std::string Path;                   // a control path, or the composite's text
  std::optional<ControlPath> Parsed;  // set for a control binding or composite part
  std::vector<Processor> Processors;
  std::optional<PressInteraction> Press;
  std::string Groups;
  CompositeKind Composite = CompositeKind::None;
  int WhichSideWins = 0;  // 1D axis: 0 neither, 1 positive, 2 negative
  bool Analog = false;    // 2D vector: mode=2
  std::string Part;       // for a composite part: "up", "negative", "modifier"...
  bool IsPart = false;

  // Resolved against the devices present (see InputSystem).
  std::vector<BoundControl> Controls;
};

class InputActionMap;

// What a phase change hands its listeners.
struct ActionContext {
  const class InputAction* Action = nullptr;
  ActionPhase Phase = ActionPhase::Waiting;
  InputValue Value;
  const InputDevice* Device = nullptr;  // the acting device
  const Control* SourceControl = nullptr;
};

class InputAction {
 public:
  InputAction(std::string name, ActionType type) : _name(std::move(name)), _type(type) {}

  const std::string& Name() const { return _name; }
  const std::string& Id() const { return _id; }
  ActionType Type() const { return _type; }
  ActionPhase Phase() const { return _phase; }
  const InputValue& Value() const { return _value; }
  bool IsPressed() const { return _phase == ActionPhase::Started || _phase == ActionPhase::Performed; }
  const InputDevice* ActiveDevice() const { return _device; }
  const InputActionMap* Map() const { return _map; }
  bool Enabled() const;
  // "Map/Action".
  std::string FullName() const;

  ListenerList<const ActionContext&> Started{"input action started"};
  ListenerList<const ActionContext&> Performed{"input action performed"};
  ListenerList<const ActionContext&> Canceled{"input action canceled"};

  // Set by the reader.
  std::string ExpectedControlType;
  std::vector<Processor> Processors;
  std::optional<PressInteraction> Press;
  bool InitialStateCheck = false;
  std::vector<InputBinding> Bindings;  // composites followed by their parts

 private:
  friend class InputSystem;
  friend class InputActionMap;
  friend class InputAssetReader;
  std::string _name, _id;
  ActionType _type;
  ActionPhase _phase = ActionPhase::Disabled;
  InputValue _value;
  const InputDevice* _device = nullptr;
  InputActionMap* _map = nullptr;
  bool _wasEnabled = false;  // as the system last saw it
  int _resolvedVersion = 0;  // the device set its bindings were resolved against
};

class InputActionMap {
 public:
  explicit InputActionMap(std::string name) : _name(std::move(name)) {}
  InputActionMap(const InputActionMap&) = delete;
  InputActionMap& operator=(const InputActionMap&) = delete;

  const std::string& Name() const { return _name; }
  const std::string& Id() const { return _id; }
  // Takes effect at the next input update (an enabled action then waits or, with the
  // initial-state check, acts on controls already held; a disabled one is canceled).
  void Enable() { _enabled = true; }
  void Disable() { _enabled = false; }
  bool Enabled() const { return _enabled; }

  InputAction* FindAction(std::string_view nameOrId);
  const std::vector<std::unique_ptr<InputAction>>& Actions() const { return _actions; }

 private:
  friend class InputAssetReader;
  std::string _name, _id;
  bool _enabled = false;
  std::vector<std::unique_ptr<InputAction>> _actions;
};

class InputActionAsset {
 public:
  const std::string& Name() const { return _name; }
  const std::vector<std::unique_ptr<InputActionMap>>& Maps() const { return _maps; }
  InputActionMap* FindMap(std::string_view nameOrId);
  // "Map/Action", a bare action name (the first map that has it) or an action id.
  InputAction* FindAction(std::string_view name);
  void Enable();
  void Disable();

 private:
  friend class InputAssetReader;
  std::string _name;
  std::vector<std::unique_ptr<InputActionMap>> _maps;
};

}  // namespace Engine::Input
