#pragma once
// The input system: the devices present, the action assets listening to them and the queue of
// control changes between two updates. Backends and tests set controls; nothing moves until
// Update, which the runtime runs at every input poll once the system is attached. Changes are
// applied in the order they came, so a press and release in one frame both act, and every
// action bound to a control hears it in the same update (escape gives Pause and Cancel).
// Headless runs have no devices; tests add them. Main thread only.
#include "engine/input/InputAction.h"
#include "engine/input/InputDevice.h"
#include "engine/input/SystemCursor.h"
#include "engine/kernel/ListenerList.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Runtime;
}

namespace Engine::Input {

class InputSystem {
 public:
  InputSystem();
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // Runs Update at the runtime's input poll until detached or destroyed (the runtime must
  // outlive the attachment).
  void AttachTo(Runtime& runtime);
  void Detach();
  // The system attached last (the backend's), or nullptr: how game code reaches the input.
  static InputSystem* Current();

  // The system pointer; a RecordedCursor until a window backend installs its own.
  SystemCursor& Cursor() { return *_cursor; }
  void SetCursor(std::unique_ptr<SystemCursor> cursor);

  InputDevice& AddDevice(DeviceKind kind, std::string name = {});
  // At the next update its held controls are released (actions cancel), then it goes.
  void RemoveDevice(const InputDevice& device);
  const std::vector<std::unique_ptr<InputDevice>>& Devices() const { return _devices; }
  // The first device of the kind, or nullptr.
  InputDevice* FindDevice(DeviceKind kind) const;
  InputDevice* FindDevice(int id) const;

  // Held weakly: an asset dropped by its owner stops listening. Adding one already held does
  // nothing (its actions must not hear a change twice).
  void AddAsset(const std::shared_ptr<InputActionAsset>& asset);
  bool HasAsset(const std::shared_ptr<InputActionAsset>& asset) const;

  // Queues a change for the next update. An unknown control logs a warning; a non-finite
  // value is dropped.
  void Set(const InputDevice& device, std::string_view control, InputValue value);
  void SetButton(const InputDevice& device, std::string_view control, bool pressed);
  void SetAxis(const InputDevice& device, std::string_view control, float value);
  void SetVector(const InputDevice& device, std::string_view control, Vector2 value);
  void SetVector3(const InputDevice& device, std::string_view control, Vector3 value);
  // A finger of a touchscreen: its position, then its press; finger 0 is also the primary touch.
  void SetTouch(const InputDevice& touchscreen, int finger, bool pressed, Vector2 position);

  // Hands the action a value as a control of a device of the kind would (scripted input),
  // queued with the control changes; the first device of the kind acts (none: no device).
  void Inject(InputAction& action, InputValue value, DeviceKind device);
  // "Map/Action" in the assets held, or nullptr.
  InputAction* FindAction(std::string_view name);

  // Runs the sources (they may queue changes), applies enables and disables made since the
  // last update, then the queued changes.
  void Update();
  std::size_t PendingChanges() const { return _queue.size(); }

  // A button control reached the press point (any device, any control, bound or not).
  ListenerList<const InputDevice&, const Control&> AnyButtonPress{"any button press"};
  // Every phase change of every action, after the action's own listeners.
  ListenerList<const ActionContext&> ActionChange{"input action change"};
  // Feeds that queue changes at the start of each update (scripted input).
  ListenerList<> Sources{"input source"};

 private:
  struct Change {
    int DeviceId = 0;
    int Index = -1;  // -1: remove the device (unless Action is set)
    InputValue Value;
    std::weak_ptr<InputActionAsset> Asset = {};  // an injected action value: its asset and action
    InputAction* Action = nullptr;
  };
  void ApplyInjected(const Change& change);
  void RestDeltas(const std::vector<Change>& queue);
  void ApplyEnables();
  void Resolve(InputAction& action);
  void Apply(const Change& change);
  void OnControlsChanged(const InputDevice& device, const std::vector<int>& touched);
  // The binding's value now; source is the control it took it from.
  InputValue Evaluate(const InputAction& action, std::size_t binding, const std::vector<int>* changed,
                      const InputDevice* device, BoundControl& source) const;
  void Drive(InputAction& action, std::size_t binding, InputValue value, BoundControl source);
  void Fire(InputAction& action, ActionPhase phase, BoundControl source);
  template <typename Visit>
  void ForEachAction(Visit&& visit);

  std::vector<std::unique_ptr<InputDevice>> _devices;
  std::vector<std::weak_ptr<InputActionAsset>> _assets;
  std::vector<Change> _queue;
  std::vector<int> _changed;
  std::vector<std::pair<int, int>> _deltasMoved;  // device id and control index, this update
  int _deviceVersion = 1;
  Runtime* _runtime = nullptr;
  int _hook = 0;
  std::unique_ptr<SystemCursor> _cursor;
};

}  // namespace Engine::Input
