/*
 * Holds one input action read from scene JSON and keeps that JSON beside the asset, so that a copy
 * parses it again instead of sharing the asset.
 */
#include "engine/input/InputActionField.h"

#include "engine/input/InputAssetReader.h"
#include "engine/input/InputSystem.h"

namespace Engine::Input {

void InputActionField::Read(const Json::Cursor& at) {
  // Dropped bindings are warned about by their element path (the scene file is not known here).
  std::shared_ptr<InputActionAsset> asset = ReadSingleInputAction(at, "scene data");
  // Stored only once the parse has succeeded, so a throw above touches neither member.
  _source = at.Value();
  _asset = std::move(asset);
}

void InputActionField::CopyFrom(const InputActionField& other) {
  if (!other._asset) {
    _source = nullptr;
    _asset = nullptr;
    return;
  }
  _source = other._source;
  Json::Cursor at(_source);
  _asset = ReadSingleInputAction(at, "scene data");
}

InputAction* InputActionField::Action() const {
  if (!_asset || _asset->Maps().empty() || _asset->Maps().front()->Actions().empty()) return nullptr;
  return _asset->Maps().front()->Actions().front().get();
}

void InputActionField::Enable() {
  if (!_asset) return;
  // Without a current input system the asset is still enabled, just not registered.
  if (InputSystem* input = InputSystem::Current()) input->AddAsset(_asset);
  _asset->Enable();
}

void InputActionField::Disable() {
  if (_asset) _asset->Disable();
}

bool InputActionField::Enabled() const {
  const InputAction* action = Action();
  return action && action->Enabled();
}

}  // namespace Engine::Input
