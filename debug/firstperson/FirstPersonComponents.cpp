/*
 * Adds four component types to the global registry; a new component of the prototype needs its own
 * line in the function below.
 */
#include "debug/firstperson/FirstPersonComponents.h"

#include "debug/firstperson/CharacterMovement.h"
#include "debug/firstperson/Interactable.h"
#include "debug/firstperson/RaycastObject.h"

namespace Halfday {

void RegisterFirstPersonComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<InteractableObject>();
  registry.Register<Interaction>();
  registry.Register<RaycastObject>();
  registry.Register<CharacterMovement>();
}

}  // namespace Halfday
