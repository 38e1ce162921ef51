#pragma once
// A character's own button in a room: the pick goes through its room, so only a character the
// room shows is picked, with the date warning when it is a date.
#include "core/keys/Enums.h"
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class UIMapRoomCharacter : public Engine::Component {
  HALFDAY_COMPONENT(UIMapRoomCharacter, "Halfday::UIMapRoomCharacter")

 public:
  static void DescribeFields(Engine::FieldList<UIMapRoomCharacter>& f) {
    f.Add("_character", &UIMapRoomCharacter::_character);
    f.AddOperation("SelectCharacter", &UIMapRoomCharacter::SelectCharacter);
  }

  CharacterEnum _character = CharacterEnum::Teyra;

  void SelectCharacter();
};

}  // namespace Halfday
