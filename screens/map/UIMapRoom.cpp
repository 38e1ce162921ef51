/*
 * Lights a map room when one of its characters can be met there, and turns its buttons into picks.
 * FirstFrame hides the children, checks the lists and lets Setup record the present characters in
 * _lit; the map's controller can also light a room from outside. Both forms of SelectCharacter
 * need _isActive and end in Pick. The lists _characters, _roomButtons and _imageCharacters run in
 * parallel, so one index means the same person in each.
 */
#include "screens/map/UIMapRoom.h"

#include "core/events/GamePlayEvents.h"
#include "engine/kernel/Log.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/UITweens.h"
#include "screens/map/MapAvailability.h"
#include "screens/map/MapDateWarning.h"
#include "screens/map/MapNames.h"

#include <algorithm>

namespace Halfday {

namespace {
constexpr const char* kColor = "_Color";
constexpr const char* kOutlineColor = "_OutlineColor";
}  // namespace

void UIMapRoom::DescribeFields(Engine::FieldList<UIMapRoom>& f) {
  f.Add("_roomName", &UIMapRoom::_roomName);
  f.Add("_isDay", &UIMapRoom::_isDay);
  f.Add("_characters", &UIMapRoom::_characters);
  f.Add("_roomButtons", &UIMapRoom::_roomButtons);
  f.Add("_imageCharacters", &UIMapRoom::_imageCharacters);
  f.Add("_imageRoom", &UIMapRoom::_imageRoom);
  f.Add("_timeFade", &UIMapRoom::_timeFade);
  f.Add("TintColor", &UIMapRoom::TintColor);
  f.Add("OutlineColor", &UIMapRoom::OutlineColor);
  f.AddOperation("SelectCharacter", static_cast<void (UIMapRoom::*)()>(&UIMapRoom::SelectCharacter));
}

std::string UIMapRoom::RoomName() const { return std::string(MapNames::Of(_roomName)); }

std::vector<std::string> UIMapRoom::LitCharacters() const {
  std::vector<std::string> names;
  for (const auto& lit : _lit) names.push_back(lit.Character);
  return names;
}

void UIMapRoom::Wake() {
  // Each room tints and outlines its own copy of the material.
  if (!_imageRoom) return;
  auto& material = _imageRoom->InstanceMaterial();
  material.SetColor(kColor, TintColor);
  // With alpha 0 the outline starts invisible; SetOutline later changes just the alpha and keeps
  // the colour.
  material.SetColor(kOutlineColor, {OutlineColor.r, OutlineColor.g, OutlineColor.b, 0});
}

void UIMapRoom::FirstFrame() {
  // Hiding comes first, so a room that fails the list check or has nobody present stays dark.
  ActiveChild(false);
  if (!ListsMatch()) return;
  Setup();
  // ListsMatch has ruled out null buttons, so they can be dereferenced here. Unlit rooms get
  // triggers too, which lets a room that the map lights later show its outline.
  for (auto& button : _roomButtons) AddOutlineTriggers(*button);
}

bool UIMapRoom::ListsMatch() const {
  const std::string where = Owner().Name() + " (" + RoomName() + ")";
  if (!_imageRoom) {
    Engine::Log::Error("Map room {} has no room image; it stays dark", where);
    return false;
  }
  if (_roomButtons.size() != _characters.size() || _imageCharacters.size() != _characters.size()) {
    Engine::Log::Error("Map room {} lists {} characters, {} buttons and {} pictures; it stays dark", where,
                       _characters.size(), _roomButtons.size(), _imageCharacters.size());
    return false;
  }
  // Setup uses the same index in all three lists, so one incomplete entry rejects the whole room.
  // An empty name means the scene's number matches no known character. The logged index counts
  // from 0.
  for (std::size_t i = 0; i < _characters.size(); ++i)
    if (!_roomButtons[i] || !_imageCharacters[i] || MapNames::Of(_characters[i]).empty()) {
      Engine::Log::Error("Map room {}: entry {} has no button, picture or known character; it stays dark", where, i);
      return false;
    }
  return true;
}

void UIMapRoom::Setup() {
  // The half comes from the room's own _isDay, set in scene data, not from the story's IsDay
  // variable.
  const auto half = MapAvailability::ReadHalf(_isDay);
  const std::string room = RoomName();
  for (std::size_t i = 0; i < _characters.size(); ++i) {
    // Each button starts disabled and is enabled again only for a character who is here; the last
    // loop relies on this to find the buttons it must hide.
    _roomButtons[i]->SetEnabled(false);
    const auto meeting = MapAvailability::Examine(std::string(MapNames::Of(_characters[i])), half);
    // Being available is not enough: someone who can be met in another room is passed over here.
    if (!meeting.Available || meeting.Room != room) continue;
    _lit.push_back({i, meeting.Character, meeting.IsDate});
    ActiveRoom();
    _roomButtons[i]->SetEnabled(true);
    // A character not found yet still gets a working button, but the picture is not faded in.
    if (meeting.IsFound) Engine::UITweens::Fade(_imageCharacters[i], 1, _timeFade);
  }
  if (_lit.empty()) return;
  ActiveChild(true);
  // A character who is not here keeps no visible button in a lit room.
  for (std::size_t i = 0; i < _characters.size(); ++i)
    if (!_roomButtons[i]->Enabled()) _roomButtons[i]->Owner().SetActive(false);
}

void UIMapRoom::ActiveRoom() {
  _isActive = true;
  if (!_imageRoom) return;
  // Setup calls this once per lit character, so with two of them the first colour tween is stopped
  // before the second starts; otherwise both would run on the same image.
  Engine::Tweens::Kill(_imageRoom);
  Engine::UITweens::Colour(_imageRoom, {1, 1, 1, 1}, _timeFade).SetEase(Engine::Ease::OutBack);
}

void UIMapRoom::ActiveChild(bool active) {
  for (auto& child : Owner().Children()) child->SetActive(active);
}

void UIMapRoom::ActiveRoomButton() {
  // The flag lets both forms of SelectCharacter accept a pick while _lit is empty, as it is when
  // the controller lights the room.
  _litByMap = true;
  if (_roomButtons.empty() || !_roomButtons.front()) {
    Engine::Log::Error("Map room {} has no button to light", Owner().Name());
    return;
  }
  _roomButtons.front()->Owner().SetActive(true);
  _roomButtons.front()->SetEnabled(true);
}

void UIMapRoom::SelectCharacter() {
  if (!_isActive) return;
  // With several characters lit, this form takes the first in list order; the others need the form
  // that names a character. A room lit by the map falls back to its first listed character,
  // without the date warning.
  if (!_lit.empty()) return Pick(_lit.front().Character, _lit.front().IsDate);
  if (_litByMap && !_characters.empty()) Pick(std::string(MapNames::Of(_characters.front())), false);
}

void UIMapRoom::SelectCharacter(CharacterEnum character) {
  if (!_isActive) return;
  const std::string name(MapNames::Of(character));
  // Lit entries are tried first because they carry the date flag that decides on the warning.
  for (const auto& lit : _lit)
    if (lit.Character == name) return Pick(lit.Character, lit.IsDate);
  if (_litByMap && std::find(_characters.begin(), _characters.end(), character) != _characters.end())
    return Pick(name, false);
  Engine::Log::Warning("Map room {}: '{}' is not shown here; the pick is ignored", Owner().Name(), name);
}

void UIMapRoom::Pick(const std::string& character, bool isDate) {
  // For a date nothing is picked yet: the event is raised only if the player accepts in the popup.
  if (isDate) MapDateWarning::Open(character);
  else GamePlayEvents::SelectActor(character);
}

void UIMapRoom::AddOutlineTriggers(Engine::Button& button) {
  auto trigger = button.GetComponent<Engine::EventTrigger>();
  if (!trigger) trigger = button.Owner().AddComponent<Engine::EventTrigger>();
  // The handlers hold the room weakly, so an event that arrives after the room is destroyed does
  // nothing.
  std::weak_ptr<Engine::Component> weak = shared_from_this();
  // Builds one handler per direction. Select and Deselect are wired like pointer enter and exit,
  // so focus moved without a pointer shows the same outline.
  auto outline = [weak](bool shown) {
    return [weak, shown](Engine::BaseEventData&) {
      if (auto self = weak.lock(); self && !self->IsDestroyed()) std::static_pointer_cast<UIMapRoom>(self)->SetOutline(shown);
    };
  };
  trigger->AddEventTrigger(Engine::EventTriggerType::PointerEnter, outline(true));
  trigger->AddEventTrigger(Engine::EventTriggerType::Select, outline(true));
  trigger->AddEventTrigger(Engine::EventTriggerType::PointerExit, outline(false));
  trigger->AddEventTrigger(Engine::EventTriggerType::Deselect, outline(false));
}

void UIMapRoom::SetOutline(bool shown) {
  // The triggers sit on unlit rooms as well, so this check is what keeps those rooms from showing
  // an outline.
  if (!_isActive || !_imageRoom) return;
  _imageRoom->InstanceMaterial().SetColor(kOutlineColor,
                                          {OutlineColor.r, OutlineColor.g, OutlineColor.b, shown ? OutlineColor.a : 0});
}

}  // namespace Halfday
