/*
 * Registers the component types that the map's templates name, which has to happen before such a
 * template is loaded. MapHalfSwaps is not among them, as code adds it.
 */
#include "screens/map/UIDaySelector.h"

#include "screens/map/UIContentRoom.h"
#include "screens/map/UIDaySelectorController.h"
#include "screens/map/UIMapRoom.h"
#include "screens/map/UIMapRoomCharacter.h"

namespace Halfday {

void RegisterMapScreenComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<UIDaySelector>();
  registry.Register<UIDaySelectorController>();
  registry.Register<UIMapRoom>();
  registry.Register<UIMapRoomCharacter>();
  registry.Register<UIContentRoom>();
  registry.Register<UIContentRoomController>();
}

}  // namespace Halfday
