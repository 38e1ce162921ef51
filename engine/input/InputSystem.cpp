/*
 * Turns queued control changes into action phases. The setters and Inject only append to _queue;
 * Update swaps the queue out and applies it in order. A control change passes through Apply,
 * OnControlsChanged, Evaluate, Drive and Fire, while an injected value goes straight to Drive.
 * Bindings hold raw device pointers, resolved against _deviceVersion, so adding or removing a
 * device must raise that number and the actions must be resolved again before the pointers are
 * used. An action reacts only when it is enabled now and ApplyEnables has already seen it enabled.
 */
#include "engine/input/InputSystem.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>
#include <cmath>

namespace Engine::Input {

namespace {

// The binding's own press setting overrides the action's; DefaultPressPoint applies when neither
// has one.
float PressPointOf(const InputAction& action, const InputBinding& binding) {
  if (binding.Press) return binding.Press->PressPoint;
  if (action.Press) return action.Press->PressPoint;
  return DefaultPressPoint;
}

// Each processor takes the result of the one before, so their order in the list matters.
InputValue Processed(const std::vector<Processor>& processors, InputValue value) {
  for (const Processor& p : processors) value = p.Apply(value);
  return value;
}

bool IsPressed(const InputValue& value, float pressPoint) { return value.Magnitude() >= pressPoint; }

// The binding index of a value handed to an action directly.
constexpr std::size_t kInjected = static_cast<std::size_t>(-1);

// Attached systems, the last attached last.
std::vector<InputSystem*>& Attached() {
  // Built at the first call, so it is ready whatever the order in which static objects are
  // initialised.
  static std::vector<InputSystem*> systems;
  return systems;
}

}  // namespace

// _cursor is the last member declared, so the system passed to RecordedCursor already has its
// other members built.
InputSystem::InputSystem() : _cursor(std::make_unique<RecordedCursor>(*this)) {}

InputSystem::~InputSystem() { Detach(); }

void InputSystem::AttachTo(Runtime& runtime) {
  // A system already attached is taken off first: it keeps a single hook and moves to the end of
  // the list, which makes it Current.
  Detach();
  _runtime = &runtime;
  _hook = runtime.AddHook(FrameHook::InputPoll, [this] { Update(); });
  Attached().push_back(this);
}

void InputSystem::Detach() {
  // A null _runtime means there is no hook to remove, so Detach may run twice. A hook left behind
  // would call Update on a destroyed system.
  if (_runtime) _runtime->RemoveHook(_hook);
  _runtime = nullptr;
  _hook = 0;
  std::erase(Attached(), this);
}

InputSystem* InputSystem::Current() { return Attached().empty() ? nullptr : Attached().back(); }

void InputSystem::SetCursor(std::unique_ptr<SystemCursor> cursor) {
  // Null puts a RecordedCursor back, since Cursor() dereferences the pointer without a test.
  _cursor = cursor ? std::move(cursor) : std::make_unique<RecordedCursor>(*this);
}

InputDevice& InputSystem::AddDevice(DeviceKind kind, std::string name) {
  if (name.empty()) name = std::string(DeviceKindName(kind));
  _devices.push_back(std::make_unique<InputDevice>(kind, std::move(name)));
  // Resolve compares this number, so raising it makes the next ApplyEnables bind the new device's
  // controls.
  ++_deviceVersion;
  return *_devices.back();
}

// The releases are queued ahead of the removal, so actions cancel while the device still exists.
// Changes carry its id, not a pointer, so a second removal in the queue finds no device and does
// nothing.
void InputSystem::RemoveDevice(const InputDevice& device) {
  for (std::size_t i = 0; i < device.Controls().size(); ++i) {
    InputValue zero;
    zero.Kind = device.Controls()[i].Kind;
    if (!(device.Controls()[i].Value == zero)) _queue.push_back({device.Id(), static_cast<int>(i), zero});
  }
  _queue.push_back({device.Id(), -1, {}});
}

InputDevice* InputSystem::FindDevice(DeviceKind kind) const {
  for (auto& device : _devices)
    if (device->Kind() == kind) return device.get();
  return nullptr;
}

InputDevice* InputSystem::FindDevice(int id) const {
  for (auto& device : _devices)
    if (device->Id() == id) return device.get();
  return nullptr;
}

void InputSystem::AddAsset(const std::shared_ptr<InputActionAsset>& asset) {
  // Null is turned away before HasAsset, where an expired entry locks to null and would compare
  // equal to it.
  if (asset && !HasAsset(asset)) _assets.push_back(asset);
}

bool InputSystem::HasAsset(const std::shared_ptr<InputActionAsset>& asset) const {
  return std::any_of(_assets.begin(), _assets.end(),
                     [&](const std::weak_ptr<InputActionAsset>& held) { return held.lock() == asset; });
}

void InputSystem::Set(const InputDevice& device, std::string_view control, InputValue value) {
  const int index = device.FindControl(control);
  if (index < 0) {
    Log::Warning("Input: {} has no control \"{}\"", device.Name(), control);
    return;
  }
  if (!value.IsFinite()) return;
  // The control's kind replaces the caller's, so SetButton and SetAxis can leave the kind at its
  // default.
  value.Kind = device.ControlAt(static_cast<std::size_t>(index)).Kind;
  _queue.push_back({device.Id(), index, value});
}

void InputSystem::SetButton(const InputDevice& device, std::string_view control, bool pressed) {
  Set(device, control, InputValue{pressed ? 1.0f : 0.0f, 0});
}
void InputSystem::SetAxis(const InputDevice& device, std::string_view control, float value) {
  Set(device, control, InputValue{value, 0});
}
void InputSystem::SetVector(const InputDevice& device, std::string_view control, Vector2 value) {
  Set(device, control, InputValue{value.x, value.y, ControlKind::Vector2});
}
void InputSystem::SetVector3(const InputDevice& device, std::string_view control, Vector3 value) {
  Set(device, control, InputValue{value.x, value.y, ControlKind::Vector3, value.z});
}

void InputSystem::SetTouch(const InputDevice& touchscreen, int finger, bool pressed, Vector2 position) {
  if (finger < 0 || finger >= InputDevice::MaxTouches) {
    Log::Warning("Input: {} has no finger {}", touchscreen.Name(), finger);
    return;
  }
  const std::string touch = "touch" + std::to_string(finger);
  // Positions are queued before the press, so a listener to the press of "touch2/press" already
  // reads this touch's position and not the last one's.
  SetVector(touchscreen, touch + "/position", position);
  SetVector(touchscreen, touch, position);
  if (finger == 0) SetVector(touchscreen, "position", position);
  SetButton(touchscreen, touch + "/press", pressed);
  if (finger == 0) SetButton(touchscreen, "press", pressed);
}

template <typename Visit>
void InputSystem::ForEachAction(Visit&& visit) {
  // Visitors may run listeners that add assets. An index survives the vector growing, and the
  // locked pointer keeps the asset alive while its actions are visited.
  for (std::size_t a = 0; a < _assets.size(); ++a) {
    std::shared_ptr<InputActionAsset> asset = _assets[a].lock();
    if (!asset) continue;
    for (auto& map : asset->Maps())
      for (auto& action : map->Actions()) visit(*action);
  }
}

// The first asset added wins when two have the name. No reference is held after the return, so the
// pointer lasts only as long as the asset's owner keeps it.
InputAction* InputSystem::FindAction(std::string_view name) {
  for (auto& weak : _assets)
    if (auto asset = weak.lock())
      if (InputAction* action = asset->FindAction(name)) return action;
  return nullptr;
}

void InputSystem::Inject(InputAction& action, InputValue value, DeviceKind device) {
  if (!value.IsFinite()) return;
  Change change;
  const InputDevice* acting = FindDevice(device);
  change.DeviceId = acting ? acting->Id() : 0;
  change.Value = value;
  change.Action = &action;
  // The owning asset is recorded so that ApplyInjected can tell whether the raw action pointer
  // still lives. Comparing addresses picks the right asset when two share a name; an action in
  // none of them leaves Asset empty, and its change is dropped.
  for (auto& weak : _assets)
    if (auto asset = weak.lock())
      if (asset->FindAction(action.FullName()) == &action) change.Asset = weak;
  _queue.push_back(std::move(change));
}

void InputSystem::ApplyInjected(const Change& change) {
  auto asset = change.Asset.lock();
  // The asset is tested first because Action may dangle once it has gone; the local pointer then
  // keeps it alive through Drive.
  if (!asset || !change.Action->Enabled() || !change.Action->_wasEnabled) return;
  const InputDevice* device = FindDevice(change.DeviceId);
  Drive(*change.Action, kInjected, change.Value, {device, -1});
}

void InputSystem::Update() {
  // Sources run before the swap below, so what they queue acts in this same update.
  Sources.Invoke();
  std::erase_if(_assets, [](const std::weak_ptr<InputActionAsset>& asset) { return asset.expired(); });
  // Comes before any change is applied because it also resolves the bindings that Evaluate reads.
  ApplyEnables();
  // Changes queued by listeners during this update wait for the next one.
  std::vector<Change> queue;
  queue.swap(_queue);
  RestDeltas(queue);
  for (const Change& change : queue) Apply(change);
}

// Sends a zero to each delta control that moved before and has no change in this queue. A delta of
// (3, 0) followed by an update without movement thus returns to (0, 0), and its actions can
// cancel.
void InputSystem::RestDeltas(const std::vector<Change>& queue) {
  // With last update's keys still here, Apply would add the zero to the old movement instead of
  // replacing it.
  _deltasMoved.clear();
  // Apply runs listeners, which may add a device and grow _devices; the index and the reference to
  // the device itself both survive that.
  for (std::size_t d = 0; d < _devices.size(); ++d) {
    const InputDevice& device = *_devices[d];
    for (std::size_t i = 0; i < device.Controls().size(); ++i) {
      const Control& control = device.ControlAt(i);
      if (!control.Delta || control.Value.Magnitude() == 0) continue;
      const bool moves = std::any_of(queue.begin(), queue.end(), [&](const Change& c) {
        return !c.Action && c.DeviceId == device.Id() && c.Index == static_cast<int>(i);
      });
      if (moves) continue;
      InputValue zero;
      zero.Kind = control.Kind;
      Apply({device.Id(), static_cast<int>(i), zero});
    }
  }
  _deltasMoved.clear();
}

void InputSystem::Resolve(InputAction& action) {
  if (action._resolvedVersion == _deviceVersion) return;
  action._resolvedVersion = _deviceVersion;
  for (InputBinding& binding : action.Bindings) {
    // Cleared before the Parsed test, so a binding without a parsed path ends with no controls.
    binding.Controls.clear();
    if (!binding.Parsed) continue;
    for (auto& device : _devices) {
      if (!binding.Parsed->MatchesDevice(*device)) continue;
      const auto& controls = device->Controls();
      for (std::size_t i = 0; i < controls.size(); ++i)
        if (binding.Parsed->Matches(*device, controls[i]))
          binding.Controls.push_back({device.get(), static_cast<int>(i)});
    }
  }
}

void InputSystem::ApplyEnables() {
  ForEachAction([&](InputAction& action) {
    Resolve(action);
    const bool enabled = action.Enabled();
    if (enabled == action._wasEnabled) return;
    action._wasEnabled = enabled;
    if (!enabled) {
      // Fired before the value and device are reset, so the listeners still get the last ones.
      if (action.IsPressed() || (action.Type() == ActionType::PassThrough && action._phase != ActionPhase::Waiting &&
                                 action._phase != ActionPhase::Disabled))
        Fire(action, ActionPhase::Canceled, {action._device, -1});
      // Set after Fire, which leaves a cancelled action Waiting.
      action._phase = ActionPhase::Disabled;
      action._value = InputValue{};
      action._device = nullptr;
      return;
    }
    action._phase = ActionPhase::Waiting;
    if (!action.InitialStateCheck) return;
    // Controls already held act as if they had just changed.
    for (std::size_t b = 0; b < action.Bindings.size(); ++b) {
      // Parts have no value of their own here; Evaluate reads them through their composite.
      if (action.Bindings[b].IsPart) continue;
      BoundControl source;
      InputValue value = Evaluate(action, b, nullptr, nullptr, source);
      if (value.Magnitude() > 0) {
        Drive(action, b, value, source);
        break;
      }
    }
  });
}

void InputSystem::Apply(const Change& change) {
  // Tested first: an injected change has Index -1 too and would otherwise be taken for a device
  // removal.
  if (change.Action) return ApplyInjected(change);
  auto it = std::find_if(_devices.begin(), _devices.end(),
                         [&](const std::unique_ptr<InputDevice>& d) { return d->Id() == change.DeviceId; });
  // An earlier change in the same queue may have removed the device.
  if (it == _devices.end()) return;
  InputDevice& device = **it;
  if (change.Index < 0) {
    const InputDevice* gone = &device;
    ForEachAction([&](InputAction& action) {
      if (action._device == gone) action._device = nullptr;
    });
    _devices.erase(it);
    ++_deviceVersion;
    // Done at once, not at the next update: bindings still point to the destroyed device, and
    // later changes in this queue will read them.
    ForEachAction([&](InputAction& action) { Resolve(action); });
    return;
  }
  const auto index = static_cast<std::size_t>(change.Index);
  const Control& control = device.ControlAt(index);
  // Has to be read before device.Set, since control is a reference and shows the new value
  // afterwards.
  const float before = control.Value.Magnitude();
  InputValue value = change.Value;
  if (control.Delta) {
    // The first movement of an update replaces the last update's; the next ones add to it.
    const std::pair<int, int> key{device.Id(), change.Index};
    // Movements of (3, 0) and (2, 1) in one update are applied as (3, 0) and then (5, 1).
    if (std::find(_deltasMoved.begin(), _deltasMoved.end(), key) != _deltasMoved.end()) {
      value.x += control.Value.x;
      value.y += control.Value.y;
    } else {
      _deltasMoved.push_back(key);
    }
  }
  device.Set(index, value, _changed);
  if (_changed.empty()) return;
  // Only the step up across DefaultPressPoint counts, so a control that stays above it does not
  // repeat. This runs before the actions hear the change.
  if (control.Kind != ControlKind::Vector2 && !control.Synthetic && before < DefaultPressPoint &&
      control.Value.Magnitude() >= DefaultPressPoint)
    AnyButtonPress.Invoke(device, control);
  OnControlsChanged(device, _changed);
}

void InputSystem::OnControlsChanged(const InputDevice& device, const std::vector<int>& touched) {
  // Listeners only queue changes, so touched (the device's last change) stays as it is.
  ForEachAction([&](InputAction& action) {
    // An action enabled by a listener during this update waits for ApplyEnables; one disabled
    // hears nothing more, and its cancel comes with the next update.
    if (!action.Enabled() || !action._wasEnabled) return;
    std::size_t owner = 0;
    for (std::size_t b = 0; b < action.Bindings.size(); ++b) {
      const InputBinding& binding = action.Bindings[b];
      // Parts follow their composite in the list. With a plain binding at 0, a composite at 1 and
      // its parts at 2 to 5, a hit on 4 evaluates binding 1.
      if (!binding.IsPart) owner = b;
      const bool hit = std::any_of(binding.Controls.begin(), binding.Controls.end(), [&](const BoundControl& c) {
        return c.Device == &device && std::find(touched.begin(), touched.end(), c.Index) != touched.end();
      });
      if (!hit) continue;
      BoundControl source;
      InputValue value = Evaluate(action, owner, &touched, &device, source);
      // An action hears each change once, through the first binding it reaches.
      Drive(action, owner, value, source);
      return;
    }
  });
}

// Gives the value after the binding's processors and then the action's. Callers pass an empty
// source, which stays empty when no control is bound.
InputValue InputSystem::Evaluate(const InputAction& action, std::size_t index, const std::vector<int>* changed,
                                 const InputDevice* device, BoundControl& source) const {
  const InputBinding& binding = action.Bindings[index];
  InputValue value;
  if (binding.Composite == CompositeKind::None) {
    // The control that changed, else the strongest one bound.
    float best = -1;
    for (const BoundControl& c : binding.Controls) {
      const InputValue& v = c.Device->ControlAt(static_cast<std::size_t>(c.Index)).Value;
      const bool isChanged =
          changed && c.Device == device && std::find(changed->begin(), changed->end(), c.Index) != changed->end();
      // The changed control wins even when weaker, so a release shows as 0 here; Drive then looks
      // for another control still held.
      if (isChanged) {
        value = v;
        source = c;
        break;
      }
      // best starts at -1, so the first control is taken even at rest and gives the value its
      // kind. On a tie the earlier one stays.
      if (v.Magnitude() > best) {
        best = v.Magnitude();
        value = v;
        source = c;
      }
    }
    return Processed(action.Processors, Processed(binding.Processors, value));
  }
  // A composite's parts: each the strongest of its controls, after its processors.
  struct PartValue {
    InputValue Value;
    BoundControl Source;
  };
  auto part = [&](std::string_view name) {
    PartValue out;
    // Stops at the first binding that is not a part, so a composite's parts must directly follow
    // it. Several parts of one name compete, and the strongest wins.
    for (std::size_t p = index + 1; p < action.Bindings.size() && action.Bindings[p].IsPart; ++p) {
      const InputBinding& partBinding = action.Bindings[p];
      if (partBinding.Part != name) continue;
      for (const BoundControl& c : partBinding.Controls) {
        InputValue v = Processed(partBinding.Processors, c.Device->ControlAt(static_cast<std::size_t>(c.Index)).Value);
        if (!out.Source.Device || v.Magnitude() > out.Value.Magnitude()) out = {v, c};
      }
    }
    return out;
  };
  auto keepSource = [&](const PartValue& p) {
    // The last part with a value above zero becomes the source; a part at rest serves only while
    // there is none.
    if (p.Source.Device && (!source.Device || p.Value.Magnitude() > 0)) source = p.Source;
  };
  switch (binding.Composite) {
    case CompositeKind::Axis1D: {
      PartValue negative = part("negative"), positive = part("positive");
      keepSource(negative);
      keepSource(positive);
      const float n = negative.Value.Magnitude(), p = positive.Value.Magnitude();
      float x = p - n;
      // With n = 1 and p = 0.4, a setting of 1 gives 0.4, 2 gives -1 and anything else 0.
      if (n > 0 && p > 0) x = binding.WhichSideWins == 1 ? p : binding.WhichSideWins == 2 ? -n : 0;
      value = InputValue{x, 0, ControlKind::Axis};
      break;
    }
    case CompositeKind::Vector2D: {
      PartValue up = part("up"), down = part("down"), left = part("left"), right = part("right");
      for (const PartValue* p : {&up, &down, &left, &right}) keepSource(*p);
      auto amount = [&](const PartValue& p) {
        const float m = p.Value.Magnitude();
        if (binding.Analog) return m;
        return m >= PressPointOf(action, binding) ? 1.0f : 0.0f;
      };
      float x = amount(right) - amount(left), y = amount(up) - amount(down);
      if (!binding.Analog) {
        // Up and right together make (1, 1), of length 1.414, and become about (0.707, 0.707), so
        // a diagonal is no stronger than a straight direction. Opposite keys cancel to length 0,
        // which must not be divided by.
        const float length = std::sqrt(x * x + y * y);
        if (length > 0) {
          x /= length;
          y /= length;
        }
      }
      value = InputValue{x, y, ControlKind::Vector2};
      break;
    }
    case CompositeKind::OneModifier: {
      PartValue modifier = part("modifier"), bound = part("binding");
      keepSource(modifier);
      keepSource(bound);
      value = bound.Value;
      // The modifier is held against DefaultPressPoint, whatever press point the binding or action
      // sets. Letting it go zeroes the value, even with the other control still down.
      if (modifier.Value.Magnitude() < DefaultPressPoint) value = InputValue{0, 0, bound.Value.Kind};
      break;
    }
    case CompositeKind::None: break;
  }
  return Processed(action.Processors, Processed(binding.Processors, value));
}

void InputSystem::Drive(InputAction& action, std::size_t binding, InputValue value, BoundControl source) {
  switch (action.Type()) {
    case ActionType::PassThrough:
      // Each change performs, a release to 0 included; no Started or Canceled is fired from here.
      action._value = value;
      Fire(action, ActionPhase::Performed, source);
      return;
    case ActionType::Button: {
      // Held while any binding is at its press point; the value is the changed binding's while
      // it is held, else the first held one's.
      const InputValue changedValue = value;
      // Kept apart because the loop may overwrite value and source before it reaches the changed
      // binding.
      const BoundControl changedSource = source;
      // An injected value belongs to no binding, so it is judged here by the action's press point.
      // An injected 0 starts as not pressed, yet the loop keeps the action held if a bound control
      // is.
      bool pressed =
          binding == kInjected && IsPressed(value, action.Press ? action.Press->PressPoint : DefaultPressPoint);
      for (std::size_t b = 0; b < action.Bindings.size(); ++b) {
        if (action.Bindings[b].IsPart) continue;
        // The changed control first; else the binding's strongest (another key of "*/{Submit}").
        BoundControl other;
        const float pressPoint = PressPointOf(action, action.Bindings[b]);
        InputValue v = changedValue;
        // If one binding matches two held keys and one is released, the changed value is 0, but
        // evaluating again finds the other at 1 and the button stays pressed.
        if (b != binding || !IsPressed(v, pressPoint)) v = Evaluate(action, b, nullptr, nullptr, other);
        else other = changedSource;
        if (IsPressed(v, pressPoint)) {
          if (!pressed || b == binding) {
            value = v;
            source = other;
          }
          pressed = true;
        }
      }
      if (pressed && !action.IsPressed()) {
        action._value = value;
        Fire(action, ActionPhase::Started, source);
        Fire(action, ActionPhase::Performed, source);
      } else if (pressed) {
        // Already held: the stored value follows the control, but no listener is called.
        action._value = value;
      } else if (action.IsPressed()) {
        // Zeroed before Fire, so the Canceled context carries a zero of the same kind.
        action._value = InputValue{0, 0, value.Kind};
        Fire(action, ActionPhase::Canceled, source);
      }
      return;
    }
    case ActionType::Value: {
      // If one stick returns to 0 while another is at 0.4, the action performs with 0.4 and does
      // not cancel.
      if (value.Magnitude() == 0) {
        // The control changed last let go: another one still held (of any binding) takes over.
        float best = 0;
        for (std::size_t b = 0; b < action.Bindings.size(); ++b) {
          if (action.Bindings[b].IsPart) continue;
          BoundControl other;
          InputValue v = Evaluate(action, b, nullptr, nullptr, other);
          if (v.Magnitude() > best) {
            best = v.Magnitude();
            value = v;
            source = other;
          }
        }
      }
      if (value.Magnitude() > 0) {
        const bool wasActing = action.IsPressed();
        // A second "up" key pressed during the first still gives (0, 1), which must not perform
        // again.
        if (wasActing && action._value == value) return;
        action._value = value;
        if (!wasActing) Fire(action, ActionPhase::Started, source);
        Fire(action, ActionPhase::Performed, source);
      } else if (action.IsPressed()) {
        action._value = InputValue{0, 0, value.Kind};
        Fire(action, ActionPhase::Canceled, source);
      }
      return;
    }
  }
}

void InputSystem::Fire(InputAction& action, ActionPhase phase, BoundControl source) {
  action._phase = phase;
  // Remembered so that a later cancel without a source can still name a device.
  if (source.Device) action._device = source.Device;
  ActionContext context;
  context.Action = &action;
  context.Phase = phase;
  context.Value = action._value;
  context.Device = source.Device ? source.Device : action._device;
  if (source.Device && source.Index >= 0)
    context.SourceControl = &source.Device->ControlAt(static_cast<std::size_t>(source.Index));
  ListenerList<const ActionContext&>& list = phase == ActionPhase::Started     ? action.Started
                                             : phase == ActionPhase::Performed ? action.Performed
                                                                               : action.Canceled;
  list.Invoke(context);
  ActionChange.Invoke(context);
  // Canceled lasts only while the listeners run. The phase is tested again because a listener may
  // have changed it.
  if (phase == ActionPhase::Canceled && action._phase == ActionPhase::Canceled) action._phase = ActionPhase::Waiting;
}

}  // namespace Engine::Input
