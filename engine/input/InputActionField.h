#pragma once
// One input action held by a component and set in scene data like any field:
//   "toggle": {"name": "Toggle", "type": "Button", "bindings": [{"path": "<Keyboard>/f1"}]}
// (the members of ReadSingleInputAction). A bad action refuses the file, naming the element.
// The action lives in an asset of its own with one map; it starts disabled. Enable registers
// that asset with the current input system and enables it at the next input update, like any
// map. A clone reads the same text anew: its own action, disabled.
#include "engine/input/InputActionReference.h"
#include "engine/kernel/ComponentRegistry.h"

#include <memory>

namespace Engine::Input {

class InputActionField {
 public:
  InputActionField() = default;
  InputActionField(const InputActionField&) = delete;
  InputActionField& operator=(const InputActionField&) = delete;
  InputActionField(InputActionField&&) = default;
  InputActionField& operator=(InputActionField&&) = default;

  // Throws Json::ReadError naming the element; the field is unchanged then.
  void Read(const Json::Cursor& at);
  void CopyFrom(const InputActionField& other);

  // nullptr until read.
  InputAction* Action() const;
  const std::shared_ptr<InputActionAsset>& Asset() const { return _asset; }
  InputActionReference Reference() const { return InputActionReference::Create(_asset, Action()); }

  void Enable();
  void Disable();
  bool Enabled() const;

 private:
  nlohmann::json _source;
  std::shared_ptr<InputActionAsset> _asset;
};

}  // namespace Engine::Input

namespace Engine {

template <>
struct FieldCodec<Input::InputActionField> {
  static void Read(const Json::Cursor& c, Input::InputActionField& out, const ObjectResolver&) { out.Read(c); }
  static void Copy(const Input::InputActionField& from, Input::InputActionField& to, const CloneMap&) {
    to.CopyFrom(from);
  }
};

}  // namespace Engine
