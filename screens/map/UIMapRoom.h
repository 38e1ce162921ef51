#pragma once
// One room of the day or night map. When it starts it lights up for each character of its list
// who can be met there in its half: the room image turns white, the character's button works
// and its picture fades in when the character was found. The room remembers who lit it, so a
// pick names a character it shows, with that character's own date flag (a date opens the
// warning first). Dark rooms keep their children hidden and ignore hovers and picks.
#include "core/keys/Enums.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <string>
#include <vector>

namespace Halfday {

class UIMapRoom : public Engine::Component {
  HALFDAY_COMPONENT(UIMapRoom, "Halfday::UIMapRoom")

 public:
  static void DescribeFields(Engine::FieldList<UIMapRoom>& f);

  RoomEnum _roomName = RoomEnum::ClassRoom;
  bool _isDay = true;
  // Parallel lists: entry i of the buttons and pictures belongs to the i-th character.
  std::vector<CharacterEnum> _characters;
  std::vector<Engine::Ref<Engine::Button>> _roomButtons;
  std::vector<Engine::Ref<Engine::Image>> _imageCharacters;
  Engine::Ref<Engine::Image> _imageRoom;
  float _timeFade = 3;
  Engine::Color TintColor{1, 1, 1, 1};
  Engine::Color OutlineColor{0, 1, 0, 1};

  // The pick of the room's button: the first character that lit the room.
  void SelectCharacter();
  // The pick of one character's button; ignored (with a warning) unless that character lit the
  // room, or the map lit the room for its list.
  void SelectCharacter(CharacterEnum character);

  // Lights the room: the image tweens to white over _timeFade.
  void ActiveRoom();
  void ActiveChild(bool active);
  // Enables the first button (the map lights the extra room this way).
  void ActiveRoomButton();

  bool IsActive() const { return _isActive; }
  // The characters that lit the room, in list order.
  std::vector<std::string> LitCharacters() const;
  std::string RoomName() const;

 protected:
  void Wake() override;
  void FirstFrame() override;

 private:
  struct Lit {
    std::size_t Index;
    std::string Character;
    bool IsDate;
  };
  bool ListsMatch() const;
  void Setup();
  void AddOutlineTriggers(Engine::Button& button);
  void SetOutline(bool shown);
  void Pick(const std::string& character, bool isDate);

  std::vector<Lit> _lit;
  bool _isActive = false;
  bool _litByMap = false;
};

}  // namespace Halfday
