#pragma once
// An entry of the map's list presentation (the selector's ContentHolder): a character's room as
// a picture and a name, with a button that works when the character can be picked in that half.
// The picture is the sprite "mock_" + the room in lower case from the room atlas; without it the
// entry keeps its template picture and stays usable.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/hud/SmallScreens.h"

#include <string>

namespace Halfday {

class UIContentRoom : public BaseUIContent {
  HALFDAY_COMPONENT(UIContentRoom, "Halfday::UIContentRoom")

 public:
  static void DescribeFields(Engine::FieldList<UIContentRoom>& f) {
    f.Add("SelectButton", &UIContentRoom::SelectButton);
    f.Add("_roomImage", &UIContentRoom::_roomImage);
    f.Add("_roomTxt", &UIContentRoom::_roomTxt);
    f.Add("_roomAtlas", &UIContentRoom::_roomAtlas);
  }

  // The sprite of a room in the room atlas.
  static std::string SpriteName(const std::string& room);

  Engine::Ref<Engine::Button> SelectButton;
  Engine::Ref<Engine::Image> _roomImage;
  Engine::Ref<Engine::Text> _roomTxt;
  std::string _roomAtlas = "MapRooms";

  // Shows the room's picture and name.
  void SetRoomText(const std::string& room);
  void SetInteractableButton(bool interactable);
};

// The entry's controller: which character it stands for and whether that one can be picked.
class UIContentRoomController : public Engine::Component {
  HALFDAY_COMPONENT(UIContentRoomController, "Halfday::UIContentRoomController")

 public:
  static void DescribeFields(Engine::FieldList<UIContentRoomController>& f) {
    f.Add("_uiContentRoom", &UIContentRoomController::_uiContentRoom);
    f.Add("_actorName", &UIContentRoomController::_actorName);
    f.AddOperation("SelectActor", &UIContentRoomController::SelectActor);
  }

  Engine::Ref<UIContentRoom> _uiContentRoom;
  std::string _actorName;

  // Reads the actor's locks, room and whether it was found: at night the button works for a
  // found actor without a night lock; by day for an actor without a day lock (Daska must also
  // have been found).
  void Setup(const std::string& actorName, bool isDay);
  // The list only names the actor; picking stays with the map's rooms.
  void SelectActor();
};

}  // namespace Halfday
