/*
 * Makes action references by name or by pointer; the name form hands its result to the pointer
 * form, and either gives an empty reference when there is nothing to refer to.
 */
#include "engine/input/InputActionReference.h"

#include "engine/kernel/Log.h"

namespace Engine::Input {

InputActionReference InputActionReference::Create(const std::shared_ptr<InputActionAsset>& asset,
                                                  std::string_view name) {
  InputAction* action = asset ? asset->FindAction(name) : nullptr;
  if (!action) {
    Log::Warning("Input: {} has no action \"{}\"", asset ? asset->Name() : std::string("no asset"), name);
    return {};
  }
  return Create(asset, action);
}

InputActionReference InputActionReference::Create(std::shared_ptr<InputActionAsset> asset, InputAction* action) {
  InputActionReference reference;
  // Both members are set or neither, so a non-null action has an asset.
  if (!asset || !action) return reference;
  reference._asset = std::move(asset);
  reference._action = action;
  return reference;
}

}  // namespace Engine::Input
