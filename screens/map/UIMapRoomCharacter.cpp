/*
 * Passes a click on a character's button to the enclosing UIMapRoom, which decides whether the
 * pick counts; outside a room it only logs an error.
 */
#include "screens/map/UIMapRoomCharacter.h"

#include "engine/kernel/Log.h"
#include "screens/map/MapNames.h"
#include "screens/map/UIMapRoom.h"

namespace Halfday {

void UIMapRoomCharacter::SelectCharacter() {
  auto room = Owner().GetComponentInParent<UIMapRoom>();
  if (!room) {
    Engine::Log::Error("The button of '{}' ({}) is in no map room; the pick is ignored", MapNames::Of(_character),
                       Owner().Name());
    return;
  }
  room->SelectCharacter(_character);
}

}  // namespace Halfday
