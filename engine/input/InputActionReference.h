#pragma once
// A reference to one action of an asset, as UI input modules and components hold them. It
// keeps the asset alive (the input system holds assets weakly), so the action stays valid for
// as long as the reference does. An empty reference names no action.
#include "engine/input/InputAction.h"

#include <memory>
#include <string_view>

namespace Engine::Input {

class InputActionReference {
 public:
  InputActionReference() = default;
  // The action "Map/Action" (or a bare name, or an id) of the asset; empty, with a warning,
  // when the asset lacks it.
  static InputActionReference Create(const std::shared_ptr<InputActionAsset>& asset, std::string_view name);
  // action must belong to asset.
  static InputActionReference Create(std::shared_ptr<InputActionAsset> asset, InputAction* action);

  InputAction* Action() const { return _action; }
  const std::shared_ptr<InputActionAsset>& Asset() const { return _asset; }
  explicit operator bool() const { return _action != nullptr; }
  friend bool operator==(const InputActionReference& a, const InputActionReference& b) { return a._action == b._action; }

 private:
  std::shared_ptr<InputActionAsset> _asset;
  InputAction* _action = nullptr;
};

}  // namespace Engine::Input
