/*
 * Holds the value processors and the name lookups of actions, maps and assets. An asset finds a
 * map, which finds the action; names and ids are compared exactly, case included. Being enabled is
 * a property of the map, which its actions read through their back pointer, so an asset switches
 * actions by switching its maps.
 */
#include "engine/input/InputAction.h"

#include <cmath>

namespace Engine::Input {

std::string_view ActionPhaseName(ActionPhase phase) {
  switch (phase) {
    case ActionPhase::Disabled: return "Disabled";
    case ActionPhase::Waiting: return "Waiting";
    case ActionPhase::Started: return "Started";
    case ActionPhase::Performed: return "Performed";
    case ActionPhase::Canceled: return "Canceled";
  }
  return "?";
}

InputValue Processor::Apply(InputValue value) const {
  switch (Which) {
    case Kind::StickDeadzone: {
      // Radial: below Min nothing, above Max full, rescaled in between; direction kept.
      const float magnitude = value.Magnitude();
      // The test for 0 matters when Min is 0: the division below needs a non-zero magnitude.
      if (magnitude < Min || magnitude == 0) return InputValue{0, 0, value.Kind};
      // With the default bounds, a magnitude of 0.525 gives (0.525 - 0.125) / 0.8 = 0.5; from
      // 0.925 up it stays 1.
      const float scaled = std::min((magnitude - Min) / (Max - Min), 1.0f);
      return InputValue{value.x / magnitude * scaled, value.y / magnitude * scaled, value.Kind};
    }
    case Kind::InvertVector2: return InputValue{InvertX ? -value.x : value.x, InvertY ? -value.y : value.y, value.Kind};
    // Negates all the axes, whatever InvertX and InvertY say; those two count for InvertVector2
    // only.
    case Kind::Invert: return InputValue{-value.x, -value.y, value.Kind, -value.z};
    case Kind::ScaleVector2: return InputValue{value.x * ScaleX, value.y * ScaleY, value.Kind};
  }
  return value;
}

// An action that belongs to no map counts as disabled.
bool InputAction::Enabled() const { return _map && _map->Enabled(); }

std::string InputAction::FullName() const { return (_map ? _map->Name() : std::string()) + "/" + _name; }

InputAction* InputActionMap::FindAction(std::string_view nameOrId) {
  // Ids are optional, so an empty one is skipped; otherwise an empty query would match the first
  // action without an id.
  for (auto& action : _actions)
    if (action->Name() == nameOrId || (!action->Id().empty() && action->Id() == nameOrId)) return action.get();
  return nullptr;
}

InputActionMap* InputActionAsset::FindMap(std::string_view nameOrId) {
  for (auto& map : _maps)
    if (map->Name() == nameOrId || (!map->Id().empty() && map->Id() == nameOrId)) return map.get();
  return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view name) {
  const std::size_t slash = name.find('/');
  if (slash != std::string_view::npos) {
    // With a slash, both halves may be names or ids, and an unknown map gives null without trying
    // the other maps.
    InputActionMap* map = FindMap(name.substr(0, slash));
    return map ? map->FindAction(name.substr(slash + 1)) : nullptr;
  }
  // Without a slash, the order of the maps decides between actions of the same name.
  for (auto& map : _maps)
    if (InputAction* action = map->FindAction(name)) return action;
  return nullptr;
}

void InputActionAsset::Enable() {
  for (auto& map : _maps) map->Enable();
}
void InputActionAsset::Disable() {
  for (auto& map : _maps) map->Disable();
}

}  // namespace Engine::Input
